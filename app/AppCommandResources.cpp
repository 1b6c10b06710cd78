/*
 * Registers the dialogs' resources and the touch panel loader's bytes from a static's initialiser,
 * so repeated calls add nothing twice.
 */
#include "app/KestruneApp.h"
#include "app/PresetsDlg.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "platform/resources/Resources.h"

// The loader image's bytes, made by the build from resources/loader/tp-loader.bin.
extern const unsigned char kTPLoaderImage[];
extern const unsigned kTPLoaderImageSize;

void RegisterCommandResources() {
  static const bool done = [] {
    RegisterPresetsResources();
    RegisterListSearchResources();
    RegisterNewItemResources();
    RegisterUserButtonResources();
    // LoadFirmwareHelper looks these bytes up as "#314" of this type; change one side alone and
    // panel firmware is queued without its loader.
    AddBinaryResource("BinaryData", 314,
                      std::vector<BYTE>(kTPLoaderImage, kTPLoaderImage + kTPLoaderImageSize));
    return true;
  }();
  (void)done;
}
