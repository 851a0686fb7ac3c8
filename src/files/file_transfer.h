#pragma once
#include "files/files_state.h"

namespace zelk::files {

// Moving a whole file between disk and a script file's stream.  Reads fail quietly
// (only corrupt save data is reported); writes replace the file atomically (see
// resource::writeFileAtomically), so a failed or interrupted save leaves the old file
// as it was, and report their failures.

// The file's bytes as they are; position 0.
bool readPlainFile(Runtime& rt, ScriptFile& file);
// Writes the stream's bytes.  A failure shows "ファイル『%s』のセーブに失敗しました"
// under "error on writefile", every time.
bool writePlainFile(Runtime& rt, ScriptFile& file);

// Decodes a save-data file into the stream; position 0.  Corrupt data shows
// "データが化けています" under "ゲームデータの読み込み".
bool readSaveData(Runtime& rt, ScriptFile& file);
// Encodes the stream's bytes as save data.  The first failure of the run is reported
// under "セーブデータの保存", with the causes that fit it (no file could be made, or
// the data did not all reach the disk); later ones fail silently.  Data of 2^24 bytes
// or more, which could not be read back, is refused as a failed write.
bool writeSaveData(Runtime& rt, ScriptFile& file);

} // namespace zelk::files
