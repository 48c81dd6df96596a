// What an installation's update pass tells the installer while it runs, paced
// so that telling costs little beside the files: each message from a
// deferred action is a call into the installer's process, dearer than the
// update of a small file.
//
// The file at hand (ActionData) and the progress are told at most every
// kPace milliseconds, and always for a set's first file and at its end; the
// ticks spent meanwhile go into that one progress message. The log's lines
// are gathered and sent kLinesPerMessage at a time as one information
// message, and at once before anything else reaches the log (an error or a
// warning), so that the log keeps their order. A user's
// cancel, which the installer answers a progress or ActionData message with,
// is kept for the pass to ask.
#pragma once

#include <cstddef>
#include <string>

#include "installer/MsiApi.h"

namespace morvane {

class PassMessages {
  public:
    static constexpr unsigned long long kPace = 100;
    static constexpr std::size_t kLinesPerMessage = 100;

    // Messages to `install`; with 0 nothing is sent.
    explicit PassMessages(MSIHANDLE install) : install_(install) {}
    PassMessages(const PassMessages&) = delete;
    PassMessages& operator=(const PassMessages&) = delete;

    MSIHANDLE Install() const { return install_; }

    // Before a file of a set: the ticks spent so far and the file's path,
    // when it is the set's first file or kPace has gone by since the last.
    void FileBegins(const std::wstring& path);
    // The pass went `ticks` further; told with the next progress message.
    void Advanced(int ticks);
    // A line for the log, sent with the lines gathered before it.
    void Line(const std::wstring& line);
    // After a set's last file: its ticks and every line gathered, now; the
    // next set's first file is told again.
    void SetEnds();
    // Every line gathered, now: before an error or a warning reaches the log.
    void SendLines();
    // Every line and tick gathered, now: at the end of the pass.
    void SendAll();
    // Whether the installer answered a message with a cancel.
    bool CancelAsked() const { return cancelAsked_; }

  private:
    void SendTicks();
    void Answered(int answer);

    const MSIHANDLE install_;
    std::wstring lines_;
    std::size_t lineCount_ = 0;
    int ticks_ = 0;
    bool setStarted_ = false;
    unsigned long long lastTold_ = 0;
    bool cancelAsked_ = false;
};

}  // namespace morvane
