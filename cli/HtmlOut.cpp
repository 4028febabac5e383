/*
 * Collects page output in one buffer and passes it on once it reaches kFlushSize; Text escapes its
 * input while both operators write theirs unchanged, so markup and outside text need different
 * calls.
 */
#include "HtmlOut.h"

#include "HtmlText.h"

namespace tovrel::cli {

HtmlOut& HtmlOut::operator<<(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize)
        Flush();
    return *this;
}

HtmlOut& HtmlOut::operator<<(long n) {
    return *this << std::string_view(std::to_string(n));
}

HtmlOut& HtmlOut::Text(std::string_view text) {
    HtmlText::Append(buffer_, text);
    if (buffer_.size() >= kFlushSize)
        Flush();
    return *this;
}

void HtmlOut::Flush() {
    if (page_ != nullptr)
        page_->append(buffer_);
    else
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
}

}  // namespace tovrel::cli
