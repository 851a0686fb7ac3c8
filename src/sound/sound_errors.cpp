/*
 * Turns a sound result code into the name that the error box appends after its text. Each name
 * ends with a line feed, so callers can concatenate it directly. Codes the switch does not list
 * become "UNKNOWN\n".
 */
#include "sound/sound_errors.h"

namespace zelk::sound {

std::string soundResultName(uint32_t code) {
    switch (code) {
    case 0x80004001:
        return "DSERR_UNSUPPORTED\n";
    case 0x80004005:
        return "DSERR_GENERIC\n";
    case 0x80040110:
        return "DSERR_NOAGGREGATION\n";
    case 0x8007000E:
        return "DSERR_OUTOFMEMORY\n";
    case 0x80070057:
        return "DSERR_INVALIDPARAM\n";
    case 0x8878000A:
        return "DSERR_ALLOCATED\n";
    case 0x8878001E:
        return "DSERR_CONTROLUNAVAIL\n";
    case 0x88780032:
        return "DSERR_INVALIDCALL\n";
    case 0x88780046:
        return "DSERR_PRIOLEVELNEEDED\n";
    case 0x88780064:
        return "DSERR_BADFORMAT\n";
    case 0x88780078:
        return "DSERR_NODRIVER\n";
    case 0x88780082:
        return "DSERR_ALREADYINITIALIZED\n";
    case 0x88780096:
        return "DSERR_BUFFERLOST\n";
    case 0x887800A0:
        return "DSERR_OTHERAPPHASPRIO\n";
    case 0x887800AA:
        return "DSERR_UNINITIALIZED\n";
    // Any code missing from the table ends up here, including 0, so reportSoundError always gets a
    // complete final line.
    default:
        return "UNKNOWN\n";
    }
}

} // namespace zelk::sound
