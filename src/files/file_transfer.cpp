/*
 * Moves whole files between disk and a ScriptFile's in-memory stream. Each read first empties the
 * stream, then loads the file through readWhole, which checks its size against
 * ScriptStream::kMaxBytes and the memory budget. The bytes are then either kept as they are or
 * passed through decodeSaveData. Writes resolve the path without creating folders and replace the
 * file through writeFileAtomically, plain streams unchanged and save data after encodeSaveData. A
 * failed plain write shows a message box every time; save-data failures are reported once per run
 * through FilesState::saveFailureShown.
 */
#include "files/file_transfer.h"

#include "files/save_data.h"
#include "files/script_paths.h"
#include "resource/atomic_file.h"
#include "resource/data_file.h"
#include "vm/data_files.h"
#include "vm/errors.h"
#include "vm/messages.h"

#include <vector>

namespace zelk::files {
namespace {

using resource::WriteFailure;
using resource::WriteResult;

// Reads the file whole; false when it cannot be read or is larger than a stream may be
// (then nothing of it is read).  Its size must fit the memory budget (MemoryRefused).
bool readWhole(Runtime& rt, const ScriptFile& file, std::vector<uint8_t>& bytes) {
    auto path = pathForReading(dataFiles(rt), file.folder, file.name);
    if (!path) return false;
    resource::DataFile in = resource::DataFile::open(*path);
    if (!in) return false;
    const auto stamp = in.stamp();
    if (!stamp || stamp->size > static_cast<uint64_t>(ScriptStream::kMaxBytes)) return false;
    rt.memory.require(stamp->size);
    // The size is checked again after the read, since the bytes actually read need not match the
    // size in the stamp.
    return in.readAll(bytes) && bytes.size() <= static_cast<size_t>(ScriptStream::kMaxBytes);
}

// An empty stream whose storage counts against the run's memory budget.
void resetStream(Runtime& rt, ScriptFile& file) {
    // Assigning a fresh stream drops the old bytes and position, so the budget pointer has to be
    // set again on the new one.
    file.stream = ScriptStream{};
    file.stream.budget = &rt.memory;
}

WriteResult writeWhole(Runtime& rt, const ScriptFile& file, std::span<const uint8_t> bytes) {
    // False here means no folders are made at write time; the save-folder modes made them at
    // fopen.
    auto path = pathForWriting(dataFiles(rt), file.folder, file.name, false);
    if (!path) return {WriteFailure::CannotCreate, 0};
    return resource::writeFileAtomically(*path, bytes);
}

void reportSaveFailure(Runtime& rt, const ScriptFile& file, WriteFailure why) {
    FilesState& state = filesState(rt);
    // Later failures in the same run return here without any message.
    if (state.saveFailureShown) return;
    state.saveFailureShown = true;
    // CannotCreate gets the causes without low disk space; any other failure, including
    // ShortWrite, lists low free space first.
    const char* text =
        why == WriteFailure::CannotCreate
            ? "ファイル『%s』のセーブに失敗しました\n"
              "\t１）ファイルが書き込み禁止属性になっている\n"
              "\t２）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
              "\t３）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
              "といった原因が考えられます"
            : "ファイル『%s』のセーブに失敗しました\n"
              "\t１）ドライブの空き容量が不足している\n"
              "\t２）ファイルが書き込み禁止属性になっている\n"
              "\t３）ドライブが書き込み禁止設定になっている（リムーバブルメディアなど）\n"
              "\t４）インストールフォルダに障害がある（ＣＤのインストーラでチェックしてください）\n"
              "といった原因が考えられます";
    reportMessage(rt, sj("セーブデータの保存"),
                  format(sj(text).c_str(), displayPath(file.folder, file.name).c_str()));
}

} // namespace

bool readPlainFile(Runtime& rt, ScriptFile& file) {
    std::vector<uint8_t> bytes;
    resetStream(rt, file);
    if (!readWhole(rt, file, bytes)) return false;
    file.stream.assign(std::move(bytes));
    return true;
}

bool writePlainFile(Runtime& rt, ScriptFile& file) {
    // A WriteResult converts to true only on success.
    if (writeWhole(rt, file, file.stream.bytes())) return true;
    platform::MessageBoxRequest box;
    box.caption = "error on writefile";
    box.text = format(sj("ファイル『%s』のセーブに失敗しました").c_str(),
                      displayPath(file.folder, file.name).c_str());
    rt.platform.ui->messageBox(box);
    return false;
}

bool readSaveData(Runtime& rt, ScriptFile& file) {
    std::vector<uint8_t> encoded, data;
    resetStream(rt, file);
    if (!readWhole(rt, file, encoded)) return false;
    // Unreadable data (too short, or a stored length of 0) fails without a message; only Corrupt
    // is reported.
    switch (decodeSaveData(encoded, data)) {
    case DecodeStatus::Ok:
        file.stream.assign(std::move(data));
        return true;
    case DecodeStatus::Corrupt:
        reportMessage(rt, sj("ゲームデータの読み込み"), sj("データが化けています"));
        return false;
    case DecodeStatus::Unreadable:
        break;
    }
    return false;
}

bool writeSaveData(Runtime& rt, ScriptFile& file) {
    // The result starts as a ShortWrite, so data over kMaxSaveDataBytes is reported with the
    // disk-space causes and the file on disk is never touched.
    WriteResult result{WriteFailure::ShortWrite, 0};
    if (file.stream.bytes().size() <= kMaxSaveDataBytes)
        result = writeWhole(rt, file, encodeSaveData(file.stream.bytes()));
    if (result) return true;
    reportSaveFailure(rt, file, result.failure);
    return false;
}

} // namespace zelk::files
