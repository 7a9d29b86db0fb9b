/*
 * Rewrites a message line by line, appending the matching hint to each line that contains the
 * wrong-password reason or the no-password reason; the two public functions only choose the hint
 * texts. Lines are matched by substring against kWrongPasswordText and kNoPasswordGivenText. The
 * line breaks are kept exactly as they were.
 */
#include "password_hints.h"

#include "packing/container.h"

#include <string_view>

namespace kvr::cli {

namespace {

std::string WithHints(const std::string& message, std::string_view wrongPassword,
                      std::string_view noPassword) {
    std::string result;
    std::size_t start = 0;
    // The loop runs while start <= size, so "a\n" gives the line "a", a newline (since end <
    // size), then a last empty line with none, and comes back as "a\n"; an empty message gives one
    // empty line.
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        const std::string_view line(message.data() + start, end - start);
        result.append(line);
        // A line that holds both reasons gets only the wrong-password hint, because that test
        // comes first.
        if (line.find(kWrongPasswordText) != std::string_view::npos)
            result.append(wrongPassword);
        else if (line.find(kNoPasswordGivenText) != std::string_view::npos)
            result.append(noPassword);
        if (end < message.size())
            result.push_back('\n');
        start = end + 1;
    }
    return result;
}

} // namespace

std::string WithInputPasswordHints(const std::string& message) {
    return WithHints(message,
                     " If it was packed with another password, set the ZDC_PASSWORD "
                     "environment variable to that password for the make.",
                     " This input is read without the download password: pack it again with "
                     "zdc pack --no-password.");
}

// When noPassword is false the second hint is empty, so a line giving the no-password reason
// passes through unchanged.
std::string WithUnpackPasswordHints(const std::string& message, bool noPassword) {
    return WithHints(message,
                     " If it was packed with another password, set the ZDC_PASSWORD "
                     "environment variable to that password.",
                     noPassword ? " Leave out --no-password to unpack it with the download "
                                  "password (ZDC_PASSWORD or the built-in one)."
                                : "");
}

} // namespace kvr::cli
