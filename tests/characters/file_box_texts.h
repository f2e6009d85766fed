#pragma once
// The message boxes the game shows about its own files (the user file and the system file), as
// the tests' box hooks record them: the caption, ": ", then the text, in UTF-8.

#include <cstring>
#include <string>

namespace file_boxes {

inline std::string Box(const std::string& what, const std::string& path, const std::string& reason,
                       const std::string& meaning) {
    return "ZRV-ERROR: " + what + "\n" + path + (reason.empty() ? "" : "\n" + reason) + "\n\n" + meaning;
}

// A save that failed while the game runs on, and one at quit.
inline std::string SaveFailed(const std::string& path, int error) {
    return Box("ファイルを保存できませんでした。", path, std::strerror(error),
               "内容はゲームの中に残っています。次の保存のときにもう一度書き込みます。");
}
inline std::string SaveFailedAtQuit(const std::string& path, int error) {
    return Box("ファイルを保存できませんでした。", path, std::strerror(error),
               "ゲームを終了するため、保存できなかった内容は失われます。");
}

// A user file that is there but cannot be read.
inline std::string UserFileUnreadable(const std::string& path, int error) {
    return Box("ファイルを読み込めませんでした。", path, std::strerror(error),
               "このファイルのユーザーは、読み込めるようになるまで表示されません。\n"
               "ファイルは読み込めるようになるまで書き換えません。");
}

// A damaged user file, kept under a backup name in its folder.
inline std::string UserFileDamaged(const std::string& path, const std::string& backupName) {
    return Box("ファイルが壊れていて読み込めませんでした。", path, "",
               "このファイルのユーザーは表示されません。\n壊れたファイルは同じフォルダに「" + backupName +
                   "」という名前で残しておきます。");
}

// A damaged user file that stays where it is, every backup name holding another file.
inline std::string UserFileDamagedWithoutBackup(const std::string& path) {
    return Box("ファイルが壊れていて読み込めませんでした。", path, "",
               "このファイルのユーザーは表示されません。\nファイルはそのまま残しておきます。");
}

// A system file that is there but cannot be read: the run neither uses it nor writes it.
inline std::string SystemFileUnreadable(const std::string& path, int error) {
    return Box("ファイルを読み込めませんでした。", path, std::strerror(error),
               "このファイルの設定と前回のユーザーは今回は使われず、初期設定で始めます。\n"
               "今回の設定とユーザーはこのファイルに保存せず、ファイルはそのまま残しておきます。");
}

}  // namespace file_boxes
