#include "panelcontent/dmx/ui/TPDMXScnListCtrl.h"

#include <algorithm>
#include <cstring>

#include "panelcontent/dmx/DMXIndexData.h"
#include "platform/window/Window.h"

BEGIN_MESSAGE_MAP(CTPDMXScnListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CTPDMXScnListCtrl::OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CTPDMXScnListCtrl::OnColumnClick)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, &CTPDMXScnListCtrl::OnKeyDown)
END_MESSAGE_MAP()

void CTPDMXScnListCtrl::FillScenes(CTPDMXIndexData* indexData) {
  m_pIndexData = indexData;
  SendMessage(WM_SETREDRAW, FALSE);
  SetItemCountEx(0);
  m_rows.clear();
  m_byNumber.clear();
  if (!m_bColumns) {
    m_bColumns = true;
    RECT client{};
    GetClientRect(&client);
    const int sixth = std::max<int>(0, static_cast<int>(client.right - client.left) - 16) / 6;
    const char* headings[kColumnCount] = {"Num", "Area", "Preset", "Name", "NumCh"};
    for (int c = 0; c < kColumnCount; ++c) InsertColumn(c, headings[c], LVCFMT_LEFT, c == kColName ? 2 * sixth : sixth);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  }
  if (m_pIndexData) {
    m_rows.reserve(static_cast<size_t>(m_pIndexData->GetSceneCount()));
    m_byNumber.reserve(static_cast<size_t>(m_pIndexData->GetSceneCount()));
    for (int i = 0; i < m_pIndexData->GetSceneCount(); ++i) {
      CTPDMXScene* scene = m_pIndexData->GetSceneAt(i);
      if (!scene) continue;
      m_rows.push_back(scene->GetNumber());
      m_byNumber[scene->GetNumber()] = scene;
    }
    std::sort(m_rows.begin(), m_rows.end());
    if (static_cast<int>(m_rows.size()) > kMostRows) m_rows.resize(kMostRows);
  }
  SetItemCountEx(static_cast<int>(m_rows.size()));
  if (!m_rows.empty()) {
    SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(0, FALSE);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate();
}

int CTPDMXScnListCtrl::GetSceneAt(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : -1;
}

int CTPDMXScnListCtrl::GetSelectedScene() const { return GetSceneAt(GetNextItem(-1, LVNI_SELECTED)); }

bool CTPDMXScnListCtrl::FindRow(int number, int* row) const {
  const auto at = std::find(m_rows.begin(), m_rows.end(), number);
  if (at == m_rows.end()) return false;
  if (row) *row = static_cast<int>(at - m_rows.begin());
  return true;
}

bool CTPDMXScnListCtrl::SelectScene(int number) {
  int row = -1;
  if (!FindRow(number, &row)) return false;
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
  return true;
}

void CTPDMXScnListCtrl::UpdateScene(int number) {
  int row = -1;
  if (FindRow(number, &row)) Update(row);
}

void CTPDMXScnListCtrl::RemoveScene(int number) {
  int row = -1;
  if (!FindRow(number, &row)) return;
  m_rows.erase(m_rows.begin() + row);
  m_byNumber.erase(number);
  // The control drops the item's state with it and moves the others up.
  DeleteItem(row);
}

CTPDMXScene* CTPDMXScnListCtrl::SceneOf(int number) const {
  const auto found = m_byNumber.find(number);
  if (found != m_byNumber.end()) return found->second;
  CTPDMXScene* scene = nullptr;
  return m_pIndexData && m_pIndexData->FindScene(&scene, number) ? scene : nullptr;
}

CString CTPDMXScnListCtrl::CellText(int number, int column) const {
  const CTPDMXScene* scene = SceneOf(number);
  if (!scene) return CString();
  switch (column) {
    case kColNum: return CString::Formatted("%d", scene->GetNumber());
    case kColArea: return CString::Formatted("%d", scene->GetArea());
    case kColPreset: return CString::Formatted("%d", scene->GetPreset());
    case kColName: return scene->GetName();
    case kColNumCh: return CString::Formatted("%d", scene->GetChannelCount());
    default: return CString();
  }
}

void CTPDMXScnListCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  const int number = GetSceneAt(info->item.iItem);
  if (number < 0) return;
  if (info->item.mask & LVIF_TEXT) {
    m_text = CellText(number, info->item.iSubItem);
    if (info->item.pszText && info->item.cchTextMax > 0) {
      const size_t room = static_cast<size_t>(info->item.cchTextMax) - 1;
      const size_t n = std::min<size_t>(room, static_cast<size_t>(m_text.GetLength()));
      std::memcpy(info->item.pszText, m_text.GetString(), n);
      info->item.pszText[n] = 0;
    }
  }
  if (info->item.mask & LVIF_PARAM) info->item.lParam = number;
}

void CTPDMXScnListCtrl::SortByColumn(int column) {
  if (column < 0 || column >= kColumnCount || !m_pIndexData) return;
  const int selected = GetSelectedScene();
  const bool ascending = m_ascending[column];
  m_ascending[column] = !ascending;
  // Every scene's key once, then the numbers in the key's order.
  struct Key {
    int number;
    int value;
    CString text;
  };
  std::vector<Key> keys;
  keys.reserve(m_rows.size());
  for (int number : m_rows) {
    const CTPDMXScene* scene = SceneOf(number);
    Key key{number, 0, CString()};
    if (scene) {
      switch (column) {
        case kColNum: key.value = scene->GetNumber(); break;
        case kColArea: key.value = scene->GetArea(); break;
        case kColPreset: key.value = scene->GetPreset(); break;
        case kColName: key.text = scene->GetName(); break;
        default: key.value = scene->GetChannelCount(); break;
      }
    }
    keys.push_back(key);
  }
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    int order = 0;
    if (column == kColName)
      order = std::strcmp(a.text.GetString(), b.text.GetString());  // byte by byte, case-sensitive
    else
      order = a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    return ascending ? order < 0 : order > 0;
  });
  for (size_t i = 0; i < keys.size(); ++i) m_rows[i] = keys[i].number;
  // The selection follows its scene.
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row) SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (selected >= 0) SelectScene(selected);
  Invalidate();
}

void CTPDMXScnListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

void CTPDMXScnListCtrl::OnKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The page decides what Delete does.
  if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
}
