#include "core/text/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace brimlet {
namespace {

// Building a break iterator loads rule data, so each thread keeps one.
icu::BreakIterator *characterBreaks()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Calls \p visit with the byte offset of every boundary after the start, until it returns false.
template <typename Visit> void walkBoundaries(std::string_view text, Visit visit)
{
    icu::BreakIterator *iterator = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText *utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        utext_close(utext);
        // Without ICU data the best we can do is one character per byte.
        for (std::size_t offset = 1; offset <= text.size(); ++offset) {
            if (!visit(offset)) {
                return;
            }
        }
        return;
    }
    iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
        for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE;
             boundary = iterator->next()) {
            if (!visit(static_cast<std::size_t>(boundary))) {
                break;
            }
        }
    }
    // The iterator keeps a shallow reference to the text; every use starts with setText, so it
    // never reads the text after this returns.
    utext_close(utext);
}

} // namespace

std::size_t Graphemes::count(std::string_view text)
{
    std::size_t characters = 0;
    walkBoundaries(text, [&](std::size_t) {
        ++characters;
        return true;
    });
    return characters;
}

std::string Graphemes::prefix(std::string_view text, std::size_t limit)
{
    if (limit == 0) {
        return {};
    }
    std::size_t characters = 0;
    std::size_t end = text.size();
    walkBoundaries(text, [&](std::size_t boundary) {
        ++characters;
        if (characters == limit) {
            end = boundary;
            return false;
        }
        return true;
    });
    return std::string(text.substr(0, end));
}

std::vector<std::string_view> Graphemes::split(std::string_view text)
{
    std::vector<std::string_view> characters;
    std::size_t start = 0;
    walkBoundaries(text, [&](std::size_t boundary) {
        characters.push_back(text.substr(start, boundary - start));
        start = boundary;
        return true;
    });
    return characters;
}

} // namespace brimlet
