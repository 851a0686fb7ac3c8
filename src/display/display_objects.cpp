/*
 * Determines the DirectX version at start-up, records it in the display state and lowers the
 * settings when it is too old. checkDirectXVersion must run before initDisplayObjects, which reads
 * the recorded version.
 */
#include "display/display_objects.h"

#include "display/display_state.h"
#include "raster/software_device.h"
#include "sprite/sprite_state.h"
#include "vm/errors.h"
#include "vm/messages.h"

namespace zelk::display {

std::optional<config::DirectXVersion> queryDirectXVersion() {
    // Making a 1x1 back buffer on the scalar software device is the test; if it fails, no version
    // is reported at all.
    raster::SoftwareDevice device(nullptr, raster::SpanForm::Scalar);
    if (!device.resetBackBuffer(1, 1)) return std::nullopt;
    return config::DirectXVersion{kDirectXVersion, kDirectXRevision};
}

void checkDirectXVersion(Runtime& rt) {
    checkDirectXVersion(rt, queryDirectXVersion());
}

void checkDirectXVersion(Runtime& rt, std::optional<config::DirectXVersion> found) {
    DisplayState& st = displayState(rt);
    // When nothing was found, both stay 0 and no message is shown. A recorded 0 counts as older
    // than 9.0c in initDisplayObjects.
    st.directXVersion = found ? found->version : 0;
    st.directXRevision = found ? found->revision : 0;
    if (!found) return;
    if (st.directXVersion < 0x00040007u) {
        platform::MessageBoxRequest box;
        box.caption = sj("ホザメル");
        box.text = format(sj("DirectXが入っていない、あるいはバージョンが７未満です(%8x)\n"
                             "音声など一部機能に制限が入ります")
                              .c_str(),
                          st.directXVersion);
        box.ownedByMainWindow = false;
        rt.platform.ui->messageBox(box);
        rt.env.useDirectX = -1;
    }
}

void initDisplayObjects(Runtime& rt) {
    const DisplayState& st = displayState(rt);
    // Example: version 0x00040009 with revision 903 or higher is not old, so the reported 904
    // passes.
    const bool old = st.directXVersion < 0x00040009u ||
                     (st.directXVersion == 0x00040009u && st.directXRevision < 903);
    if (rt.env.useDirect3D > 0 && old) {
        reportMessage(rt, sj("初期化中の警告(0)"),
                      sj("DirectX9.0cはインストールされていません\nDirectDrawを使用します"));
        rt.env.useDirect3D = 0;
    }
    // This runs after any fall-back, so a run that dropped to DirectDraw never marks the Direct3D
    // object as made.
    if (rt.env.useDirect3D > 0) sprite::spriteState(rt).d3d.objectMade = true;
}

} // namespace zelk::display
