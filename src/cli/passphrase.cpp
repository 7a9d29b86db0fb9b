/*
 * Obtains a passphrase or PIN from an environment variable, from the first line of a file, or,
 * when neither is given, by asking on the terminal with echo off. Giving both the variable and the
 * file is refused. On the terminal, the answer can be asked twice and compared. The copies made
 * while reading are wiped with sodium_memzero on the paths shown, and an empty result is refused
 * whatever its source.
 */
#include "passphrase.h"

#include "dlfile/file_io.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

namespace kvr::cli {

namespace {

Error Refused(const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, message);
}

// Keeps what is typed off the screen while it is read.
class TerminalWithoutEcho {
public:
    // If tcgetattr fails, for example because fd is not a terminal, nothing is changed. restore_
    // becomes true only when the quiet settings were applied, so the destructor restores only what
    // was changed; TCSAFLUSH also discards pending unread input.
    explicit TerminalWithoutEcho(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            restore_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~TerminalWithoutEcho() {
        if (restore_)
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    TerminalWithoutEcho(const TerminalWithoutEcho&) = delete;
    TerminalWithoutEcho& operator=(const TerminalWithoutEcho&) = delete;

private:
    int fd_;
    termios saved_{};
    bool restore_ = false;
};

// Writes in a loop because write may take only part of the text. It gives up silently on an error
// or a zero-byte write.
void Say(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads one byte at a time up to the newline, so nothing past the line is taken from the terminal.
// End of input or a read error wipes what was read and returns nullopt. Echo is off only inside
// the inner block, and a newline is written afterwards because the user's Enter was not echoed.
std::optional<std::string> AskLine(int fd, const std::string& prompt) {
    Say(fd, prompt);
    std::string line;
    {
        TerminalWithoutEcho quiet(fd);
        char c = 0;
        while (true) {
            const ssize_t n = ::read(fd, &c, 1);
            if (n <= 0) {
                sodium_memzero(line.data(), line.size());
                Say(fd, "\n");
                return std::nullopt;
            }
            if (c == '\n')
                break;
            line.push_back(c);
        }
    }
    Say(fd, "\n");
    // A trailing carriage return is dropped, so "abc\r" gives "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

Result<std::string> FromTerminal(const PassphraseSource& source, const std::string& prompt,
                                 bool confirm) {
    // O_NOCTTY keeps this open from making /dev/tty the process's controlling terminal, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Refused("no terminal to ask the " + source.what + " on: give " + source.fileOption +
                       " FILE or " + source.envOption + " VARIABLE");
    auto first = AskLine(fd, prompt + ": ");
    std::optional<std::string> second;
    // The confirmation is asked only when the first answer was read.
    if (first && confirm)
        second = AskLine(fd, prompt + " (again): ");
    ::close(fd);
    if (!first || (confirm && !second))
        return Refused("no " + source.what + " was entered");
    // On a mismatch both copies are wiped before returning; on a match only the second is wiped,
    // because the first is returned.
    if (confirm && *first != *second) {
        sodium_memzero(second->data(), second->size());
        sodium_memzero(first->data(), first->size());
        return Refused("the two " + source.what + "s differ");
    }
    if (second)
        sodium_memzero(second->data(), second->size());
    return std::move(*first);
}

} // namespace

// Sets only the names used in messages and prompts. The fields that choose a source keep their
// defaults.
PassphraseSource PassphraseSource::ForPin() {
    PassphraseSource source;
    source.what = "PIN";
    source.fileOption = "--pin-file";
    source.envOption = "--pin-env";
    return source;
}

// The variable is named first, so the text matches the order in which ObtainPassphrase checks the
// sources.
std::string PassphraseSourceText(const PassphraseSource& source) {
    if (source.envVar)
        return "from $" + *source.envVar;
    if (source.file)
        return "from the file " + source.file->string();
    return "from the terminal";
}

Result<std::string> ObtainPassphrase(const PassphraseSource& source, const std::string& prompt,
                                     bool confirm) {
    if (source.file && source.envVar)
        return Refused("give either " + source.fileOption + " or " + source.envOption +
                       ", not both");
    std::string passphrase;
    if (source.envVar) {
        const char* value = std::getenv(source.envVar->c_str());
        if (value == nullptr)
            return Refused(source.envOption + ": the variable " + *source.envVar + " is not set");
        passphrase = value;
    } else if (source.file) {
        auto bytes = ReadWholeFile(*source.file);
        if (!bytes)
            return Refused(source.fileOption + ": " + bytes.error().message);
        // Only the first line is kept, and a trailing carriage return is dropped, so
        // "1234\r\nmore" gives "1234".
        const auto end = std::find(bytes->begin(), bytes->end(), std::uint8_t{'\n'});
        passphrase.assign(bytes->begin(), end);
        if (!passphrase.empty() && passphrase.back() == '\r')
            passphrase.pop_back();
        sodium_memzero(bytes->data(), bytes->size());
    } else {
        auto asked = FromTerminal(source, prompt, confirm);
        if (!asked)
            return asked.error();
        passphrase = std::move(*asked);
    }
    // Applies to all three sources, including a variable that is set but empty.
    if (passphrase.empty())
        return Refused("the " + source.what + " is empty");
    return passphrase;
}

} // namespace kvr::cli
