// The colour dialog's and picker's resources: the two page templates and their strings.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDD_KT_COLOR_STANDARD = 4531;
constexpr UINT IDD_KT_COLOR_CUSTOM = 4532;
constexpr UINT IDS_KT_COLORS = 4647;
constexpr UINT IDS_KT_COLOR_NEW = 4648;
constexpr UINT IDS_KT_COLOR_CURRENT = 4649;

// Control ids of the pages.
constexpr int IDC_KT_COLOR_CAPTION = 5532;
constexpr int IDC_KT_COLOR_HONEYCOMB = 5552;
constexpr int IDC_KT_COLOR_SPECTRUM = 5550;
constexpr int IDC_KT_COLOR_LUMINANCE = 5551;
constexpr int IDC_KT_COLOR_HUE = 5537, IDC_KT_COLOR_HUE_SPIN = 5534, IDC_KT_COLOR_HUE_LABEL = 5544;
constexpr int IDC_KT_COLOR_SAT = 5536, IDC_KT_COLOR_SAT_SPIN = 5538, IDC_KT_COLOR_SAT_LABEL = 5545;
constexpr int IDC_KT_COLOR_LUM = 5535, IDC_KT_COLOR_LUM_SPIN = 5539, IDC_KT_COLOR_LUM_LABEL = 5546;
constexpr int IDC_KT_COLOR_RED = 5531, IDC_KT_COLOR_RED_SPIN = 5541, IDC_KT_COLOR_RED_LABEL = 5547;
constexpr int IDC_KT_COLOR_GREEN = 5533, IDC_KT_COLOR_GREEN_SPIN = 5542, IDC_KT_COLOR_GREEN_LABEL = 5548;
constexpr int IDC_KT_COLOR_BLUE = 5540, IDC_KT_COLOR_BLUE_SPIN = 5543, IDC_KT_COLOR_BLUE_LABEL = 5549;

// Adds them to the current resource module unless they are there already.
void EnsureColorResources();
