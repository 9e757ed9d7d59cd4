/*
 * Every character reaches overflow because the buffer has no put area; overflow writes the prefix
 * before a character that starts the stream or follows a newline.
 */
#include "MessageStream.h"

PrefixedLineStream::PrefixedLineStream(std::ostream& target, std::string prefix)
    : std::ostream(nullptr), m_buffer(target.rdbuf(), std::move(prefix)) {
    rdbuf(&m_buffer);
}

PrefixedLineStream::Buffer::int_type PrefixedLineStream::Buffer::overflow(int_type c) {
    // An eof carries no character, so it writes nothing, leaves the line state as it was and
    // reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (m_bLineStart) {
        const auto size = static_cast<std::streamsize>(m_strPrefix.size());
        if (m_pTarget->sputn(m_strPrefix.data(), size) != size) return traits_type::eof();
    }
    m_bLineStart = traits_type::to_char_type(c) == '\n';
    return m_pTarget->sputc(traits_type::to_char_type(c));
}

int PrefixedLineStream::Buffer::sync() { return m_pTarget->pubsync(); }
