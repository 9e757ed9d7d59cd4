#pragma once
// Standard error of the headless modes. Every line there begins with "varkel: ", as the
// command line's own errors do, so a message in a script's log says which program wrote it.
// The modes' own code writes plain sentences; the prefix is added here, once.

#include <ostream>
#include <streambuf>
#include <string>

// What every line on standard error starts with.
inline constexpr const char* kMessagePrefix = "varkel: ";

// An output stream that writes to target, putting prefix before the first character of
// every line. Unbuffered: each character reaches target as it is written, and a flush
// (std::endl) flushes target. target must outlive it.
class PrefixedLineStream : public std::ostream {
public:
    explicit PrefixedLineStream(std::ostream& target, std::string prefix = kMessagePrefix);

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(std::streambuf* target, std::string prefix)
            : m_pTarget(target), m_strPrefix(std::move(prefix)) {}

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        std::streambuf* m_pTarget;
        std::string m_strPrefix;
        bool m_bLineStart = true;
    };

    Buffer m_buffer;
};
