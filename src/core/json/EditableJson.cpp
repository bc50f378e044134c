/*
 * Edits JSON text while keeping its layout: untouched values are written back from the source byte
 * for byte, and only edited parts are regenerated. parse validates the text with the JSON parser,
 * then the Scanner builds a tree of Nodes recording where each value, key and item lies in a
 * shared copy of the source, and learn infers the line ending, indent step, colon and item spacing
 * into a Layout. Values reached through root, member and forEach are edited in place; text runs
 * the Writer over the tree, reusing source spans around kept items and the learned layout for
 * added ones.
 */
#include "core/json/EditableJson.h"

#include "core/json/JsonFields.h"

#include <algorithm>
#include <stdexcept>

namespace brimlet {

using nlohmann::json;
using nlohmann::ordered_json;

// One value in the tree; children are each owned through their own unique_ptr, so a Value
// reference handed out for a child keeps its address when the vector grows.
struct EditableJson::Value::Node {
    enum class Kind {
        /// A value of the source text, perhaps with edited members or elements.
        Original,
        /// An object or array made by an edit.
        Built,
        /// A value given by an edit, laid out when written.
        Fresh,
        /// A value given by an edit as text, written as given.
        Raw,
    };

    struct Child {
        /// Empty for array elements.
        std::string key;
        // Set for items the Scanner found; such items are only marked removed, so their source
        // positions stay available for spacing.
        bool original = false;
        bool removed = false;
        /// In the source, for original children: where the member's key or the element starts,
        /// where the key ends, and where the value ends.
        std::size_t begin = 0;
        std::size_t keyEnd = 0;
        std::size_t end = 0;
        Value value;
    };

    Kind kind = Kind::Original;
    /// '{' or '[' for objects and arrays that are not Fresh or Raw.
    char bracket = 0;
    // Shared with the document, so a node keeps its source text alive and replace can keep its old
    // position.
    std::shared_ptr<const std::string> source;
    std::size_t begin = 0;
    std::size_t end = 0;
    ordered_json fresh;
    std::string raw;
    std::vector<std::unique_ptr<Child>> children;
    // Set by any add or remove, so the node counts as edited even when every remaining child is
    // untouched.
    bool childrenChanged = false;

    // Only meaningful for nodes that point into the source; Built nodes have none.
    std::string_view span() const { return std::string_view(*source).substr(begin, end - begin); }

    bool isContainer() const
    {
        // Fresh and Raw values are written from their own data, so they never take child edits
        // even when they hold an object.
        return bracket != 0 && (kind == Kind::Original || kind == Kind::Built);
    }

    /// Whether the value no longer reads as its source text.
    bool edited() const
    {
        // A node of any other kind counts as edited; an Original one does when its child list
        // changed or any descendant, checked recursively, is edited.
        if (kind != Kind::Original) {
            return true;
        }
        return childrenChanged
            || std::any_of(children.begin(), children.end(),
                [](const auto &child) { return child->value.m_node->edited(); });
    }

    bool isObject() const { return opensWith('{'); }
    bool isArray() const { return opensWith('['); }

    /// Whether the value is an object (\p open '{') or an array ('[').
    bool opensWith(char open) const
    {
        const auto isThat = [open](const auto &value) {
            return open == '{' ? value.is_object() : value.is_array();
        };
        switch (kind) {
        case Kind::Original:
        case Kind::Built:
            return bracket == open;
        case Kind::Fresh:
            return isThat(fresh);
        case Kind::Raw:
            // The raw text is parsed on each call to learn its type.
            return isThat(json_fields::parse(raw));
        }
        return false;
    }

    nlohmann::json value() const
    {
        switch (kind) {
        case Kind::Fresh:
            return nlohmann::json(fresh);
        case Kind::Raw:
            return json_fields::parse(raw);
        case Kind::Original:
            // An untouched source value is reparsed from its span; an edited or built container is
            // rebuilt from its live children.
            if (!edited()) {
                return json_fields::parse(span());
            }
            [[fallthrough]];
        case Kind::Built:
            break;
        }
        nlohmann::json result = bracket == '{' ? nlohmann::json::object() : nlohmann::json::array();
        for (const auto &child : children) {
            if (child->removed) {
                continue;
            }
            if (bracket == '{') {
                // With repeated keys the later child is assigned last and wins.
                result[child->key] = child->value.m_node->value();
            } else {
                result.push_back(child->value.m_node->value());
            }
        }
        return result;
    }

    void requireContainer(char wanted) const
    {
        // Throws for a scalar, a Fresh or Raw value, or a container with the other bracket.
        if (!isContainer() || bracket != wanted) {
            throw std::logic_error("edited a JSON value of another type");
        }
    }

    Child &add(std::string key, Value value)
    {
        // A new child is not original and has no source positions, so the Writer lays it out from
        // the Layout.
        auto child =
            std::make_unique<Child>(Child{std::move(key), false, false, 0, 0, 0, std::move(value)});
        children.push_back(std::move(child));
        childrenChanged = true;
        return *children.back();
    }

    void remove(const std::function<bool(const Child &)> &unwanted)
    {
        for (auto it = children.begin(); it != children.end();) {
            // Already removed children are skipped, so removing twice changes nothing.
            if ((*it)->removed || !unwanted(**it)) {
                ++it;
                continue;
            }
            childrenChanged = true;
            // Source items stay as removed markers for their positions; added items are erased
            // outright.
            if ((*it)->original) {
                (*it)->removed = true;
                ++it;
            } else {
                it = children.erase(it);
            }
        }
    }
};

/// How the source lays itself out, so that added values look as if they had always been there.
struct EditableJson::Layout {
    // Defaults for anything the source gives no example of: newline, two-space indent, ": " and a
    // single space.
    std::string lineEnd = "\n";
    std::string indentUnit = "  ";
    std::string colon = ": ";
    std::string itemSpace = " ";
    // The found flags make learn keep the first example of each.
    bool foundUnit = false;
    bool foundColon = false;
    bool foundItemSpace = false;
};

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool hasLineBreak(std::string_view text)
{
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

/// The spaces and tabs that start the line holding \p at.
std::string indentOfLine(const std::string &text, std::size_t at)
{
    // Searches back from the character before at, so a newline at at itself is not taken as the
    // line start. Example: for "{", a newline, four spaces and a key, at on the key gives the four
    // spaces.
    const auto newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    std::size_t stop = start;
    while (stop < at && (text[stop] == ' ' || text[stop] == '\t')) {
        ++stop;
    }
    return text.substr(start, stop - start);
}

} // namespace

/// Reads the structure of a text the JSON parser has already accepted, noting where each value,
/// key and separator lies.
class EditableJson::Scanner
{
    using Node = Value::Node;

public:
    // The text must already have passed the JSON parser; the scanner relies on that for every
    // delimiter and bound it assumes.
    explicit Scanner(std::shared_ptr<const std::string> source)
        : m_source(std::move(source)), m_text(*m_source)
    {
    }

    std::size_t skipSpace(std::size_t at) const
    {
        while (at < m_text.size() && isSpace(m_text[at])) {
            ++at;
        }
        return at;
    }

    // Reads one value starting exactly at at, with no leading space, and leaves at just past it;
    // containers recurse into each item, recording the key span, the value and the item's end
    // before any comma.
    std::unique_ptr<Node> value(std::size_t &at) const
    {
        auto node = std::make_unique<Node>();
        node->source = m_source;
        node->begin = at;
        const char first = m_text[at];
        if (first == '{' || first == '[') {
            node->bracket = first;
            const char close = first == '{' ? '}' : ']';
            at = skipSpace(at + 1);
            while (m_text[at] != close) {
                // The placeholder value is replaced below; begin and keyEnd start equal, so an
                // array item has an empty key span.
                auto child = std::make_unique<Node::Child>(Node::Child{
                    {}, true, false, at, at, 0, EditableJson::Value(nlohmann::ordered_json())});
                if (first == '{') {
                    child->keyEnd = stringEnd(at);
                    // The key span includes its quotes and is decoded by the JSON parser, so
                    // escapes are resolved.
                    child->key = nlohmann::json::parse(m_text.substr(at, child->keyEnd - at))
                                     .get<std::string>();
                    // Skips space before the colon, the colon itself and the space after it,
                    // landing on the value.
                    at = skipSpace(skipSpace(child->keyEnd) + 1); // past ':'
                }
                child->value = EditableJson::Value(value(at));
                // An item ends where its value ends, before any space or comma.
                child->end = at;
                node->children.push_back(std::move(child));
                at = skipSpace(at);
                if (m_text[at] == ',') {
                    at = skipSpace(at + 1);
                }
            }
            // Steps past the closing bracket.
            ++at;
        } else if (first == '"') {
            at = stringEnd(at);
        } else {
            // Numbers, true, false and null run up to the next space, comma or closing bracket.
            while (at < m_text.size() && !isSpace(m_text[at]) && m_text[at] != ','
                && m_text[at] != ']' && m_text[at] != '}') {
                ++at;
            }
        }
        node->end = at;
        return node;
    }

private:
    std::size_t stringEnd(std::size_t at) const
    {
        ++at;
        // A backslash skips the escaped character too, so an escaped quote does not end the
        // string; the result is just past the closing quote.
        while (m_text[at] != '"') {
            at += m_text[at] == '\\' ? 2 : 1;
        }
        return at + 1;
    }

    std::shared_ptr<const std::string> m_source;
    const std::string &m_text;
};

/// Writes the edited document: untouched values as their source text, added ones in its layout.
class EditableJson::Writer
{
    using Node = Value::Node;

public:
    // Holds references, so the source and layout must outlive the writer.
    Writer(const std::string &source, const Layout &layout) : m_source(source), m_layout(layout) {}

    /// \p lineIndent is the indentation of the line the value starts on; \p multiLine whether
    /// the object or array holding it puts each item on a line of its own.
    std::string write(const Node &node, const std::string &lineIndent, bool multiLine) const
    {
        // Raw text is written as given, Fresh values are laid out, untouched Original values are
        // copied from the source; edited containers that still hold source items are patched, and
        // the rest are laid out afresh.
        switch (node.kind) {
        case Node::Kind::Raw:
            return node.raw;
        case Node::Kind::Fresh:
            return fresh(node.fresh, lineIndent, multiLine);
        case Node::Kind::Original:
            if (!node.edited()) {
                return std::string(node.span());
            }
            break;
        case Node::Kind::Built:
            break;
        }
        const bool hasOriginal = std::any_of(node.children.begin(), node.children.end(),
            [](const auto &child) { return child->original; });
        return hasOriginal ? edited(node) : laidOutAfresh(node, lineIndent, multiLine);
    }

private:
    std::string key(const std::string &name) const
    {
        // Dumps the key as a JSON string with strict error handling, so invalid UTF-8 throws, then
        // appends the learned colon.
        return ordered_json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict)
            + m_layout.colon;
    }

    std::string fresh(
        const ordered_json &value, const std::string &lineIndent, bool multiLine) const
    {
        // Scalars and empty containers are dumped compactly, such as [] or {}.
        if (!value.is_structured() || value.empty()) {
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        }
        const std::string inner = lineIndent + m_layout.indentUnit;
        std::string text(1, value.is_object() ? '{' : '[');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            text += first ? "" : ",";
            // Multi-line items each start a new line one indent unit deeper, otherwise items after
            // the first follow the learned item spacing. Example: with a two-space unit and a line
            // indent of two spaces, items sit at four spaces and the closing bracket at two.
            text += multiLine ? m_layout.lineEnd + inner : (first ? "" : m_layout.itemSpace);
            if (value.is_object()) {
                text += key(it.key());
            }
            text += fresh(*it, inner, multiLine);
            first = false;
        }
        text += multiLine ? m_layout.lineEnd + lineIndent : "";
        text += value.is_object() ? '}' : ']';
        return text;
    }

    /// \p lineIndent is for an added item: the indentation of the items beside it.
    std::string item(const Node &holder, const Node::Child &child, const std::string &lineIndent,
        bool multiLine) const
    {
        const Node &value = *child.value.m_node;
        if (!child.original) {
            return (holder.bracket == '{' ? key(child.key) : "")
                + write(value, lineIndent, multiLine);
        }
        // A source item keeps its text from its start up to its value, for a member the key and
        // colon as written, and its value is indented by the line it started on.
        return m_source.substr(child.begin, value.begin - child.begin)
            + write(value, indentOfLine(m_source, child.begin), multiLine);
    }

    char closing(const Node &node) const { return node.bracket == '{' ? '}' : ']'; }

    /// An object or array that had no items of its own: its items go on lines of their own when
    /// the one holding it does so.
    std::string laidOutAfresh(const Node &node, const std::string &lineIndent, bool multiLine) const
    {
        // An untouched empty source container is copied as written.
        if (node.children.empty() && node.kind == Node::Kind::Original) {
            return std::string(node.span());
        }
        const std::string inner = lineIndent + m_layout.indentUnit;
        std::string text(1, node.bracket);
        bool first = true;
        for (const auto &child : node.children) {
            text += first ? "" : ",";
            text += multiLine ? m_layout.lineEnd + inner : (first ? "" : m_layout.itemSpace);
            text += item(node, *child, inner, multiLine);
            first = false;
        }
        // An empty result gets no line break before its closing bracket.
        if (!first && multiLine) {
            text += m_layout.lineEnd + lineIndent;
        }
        return text + closing(node);
    }

    /// An object or array of the source with items removed or added: what is kept keeps the
    /// spacing around it, and added items follow the last one as the items before them do.
    std::string edited(const Node &node) const
    {
        // Only reached when at least one child is original, so front and back always have an item.
        std::vector<const Node::Child *> originals;
        for (const auto &item : node.children) {
            if (item->original) {
                originals.push_back(item.get());
            }
        }
        // The text between the opening bracket and the first source item is kept as written; a
        // line break in it makes the container multi-line.
        const std::string_view lead(
            m_source.data() + node.begin + 1, originals.front()->begin - node.begin - 1);
        const bool multiLine = hasLineBreak(lead);
        const std::string indent = indentOfLine(m_source, originals.front()->begin);
        // Separator for added items: a comma plus a new line at the first item's indent, else the
        // source's own spacing after its first comma, else the learned item spacing.
        std::string separator = ",";
        if (multiLine) {
            separator += m_layout.lineEnd + indent;
        } else if (originals.size() > 1) {
            const std::size_t comma = m_source.find(',', originals[0]->end);
            separator += m_source.substr(comma + 1, originals[1]->begin - comma - 1);
        } else {
            separator += m_layout.itemSpace;
        }

        std::string text(1, node.bracket);
        text += lead;
        bool first = true;
        const Node::Child *previous = nullptr;
        for (const auto &child : node.children) {
            if (child->removed) {
                previous = child.get();
                continue;
            }
            if (!first) {
                // After a source item, this reuses the source text between the last source item
                // seen, kept or removed, and this one, which holds the comma and spacing; added
                // items use the built separator.
                text += child->original && previous
                    ? m_source.substr(previous->end, child->begin - previous->end)
                    : separator;
            }
            text += item(node, *child, indent, multiLine);
            previous = child->original ? child.get() : previous;
            first = false;
        }
        // Every item removed: written as an empty pair of brackets, dropping the inner whitespace.
        if (first) {
            return std::string(1, node.bracket) + closing(node);
        }
        const std::size_t close = node.end - 1;
        // Keeps the source text after the last source item, removed or not, up to the closing
        // bracket, so trailing space and a line break before it stay.
        text += m_source.substr(originals.back()->end, close - originals.back()->end);
        return text + closing(node);
    }

    const std::string &m_source;
    const Layout &m_layout;
};

EditableJson::EditableJson() = default;
EditableJson::EditableJson(EditableJson &&) noexcept = default;
EditableJson &EditableJson::operator=(EditableJson &&) noexcept = default;
EditableJson::~EditableJson() = default;

std::optional<EditableJson> EditableJson::parse(std::string text)
{
    EditableJson document;
    document.m_layout = std::make_unique<Layout>();
    Layout &layout = *document.m_layout;
    // The line ending comes from the first newline: CRLF when a carriage return precedes it.
    if (const auto newline = text.find('\n'); newline != std::string::npos) {
        layout.lineEnd = newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
    }
    document.m_source = std::make_shared<const std::string>(std::move(text));
    const std::string &source = *document.m_source;

    // Empty or all-whitespace text becomes a blank document whose root is a new empty object, so
    // members can be appended and text writes it with a trailing line end.
    if (source.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        document.m_blank = true;
        document.m_root = std::make_unique<Value>(Value::object());
        return document;
    }
    // Validation comes first because the Scanner depends on well-formed input.
    if (json_fields::parse(source).is_discarded()) {
        return std::nullopt;
    }
    Scanner scanner(document.m_source);
    // The parser skips a byte order mark; it is kept as part of what precedes the value.
    const std::size_t start = source.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t at = scanner.skipSpace(start);
    document.m_root = std::make_unique<Value>(Value(scanner.value(at)));

    // The first object or array with items on lines of their own gives the indentation step,
    // the first member the spacing around its colon, the first one-line list its item spacing.
    const std::function<void(const Value::Node &)> learn = [&](const Value::Node &node) {
        if (node.children.empty()) {
            return;
        }
        const auto &first = *node.children.front();
        // The text between the opening bracket and the first item; a line break there marks the
        // container as multi-line.
        const std::string_view lead(source.data() + node.begin + 1, first.begin - node.begin - 1);
        if (!layout.foundUnit && hasLineBreak(lead)) {
            const std::string outer = indentOfLine(source, node.begin);
            const std::string inner = indentOfLine(source, first.begin);
            // The indent unit is the extra prefix of the inner line over the outer one. Example:
            // outer two spaces and inner four give a two-space unit; a tab under an unindented
            // line gives a tab.
            if (inner.size() > outer.size() && inner.starts_with(outer)) {
                layout.indentUnit = inner.substr(outer.size());
                layout.foundUnit = true;
            }
        }
        if (!layout.foundColon && node.bracket == '{') {
            const auto colon =
                source.substr(first.keyEnd, first.value.m_node->begin - first.keyEnd);
            // A colon spacing across lines is not adopted, but the search still ends, so later
            // members are not consulted.
            if (!hasLineBreak(colon)) {
                layout.colon = colon;
            }
            layout.foundColon = true;
        }
        if (!layout.foundItemSpace && !hasLineBreak(lead) && node.children.size() > 1) {
            const std::size_t comma = source.find(',', first.end);
            // The text after the first comma up to the second item, a single space in [1, 2].
            layout.itemSpace = source.substr(comma + 1, node.children[1]->begin - comma - 1);
            layout.foundItemSpace = true;
        }
        for (const auto &child : node.children) {
            learn(*child->value.m_node);
        }
    };
    learn(*document.m_root->m_node);
    if (!layout.foundItemSpace) {
        // Without a one-line list to learn from, items are spaced like the colon: one space if the
        // colon ends with one, else none.
        layout.itemSpace = layout.colon.ends_with(' ') ? " " : "";
    }
    return document;
}

EditableJson::Value &EditableJson::root()
{
    return *m_root;
}

std::string EditableJson::text() const
{
    const std::string &source = *m_source;
    const Writer writer(source, *m_layout);
    const Value::Node &top = *m_root->m_node;
    if (m_blank) {
        // A blank source has no surrounding text, so the new root is written multi-line at column
        // zero and followed by a line end.
        return writer.write(top, "", true) + m_layout->lineEnd;
    }
    // The text before and after the root, such as a byte order mark or a trailing newline, is kept
    // as is.
    return source.substr(0, top.begin) + writer.write(top, indentOfLine(source, top.begin), true)
        + source.substr(top.end);
}

EditableJson::Value::Value(std::unique_ptr<Node> node) : m_node(std::move(node)) {}

// A value built from JSON data is Fresh and is laid out only when written.
EditableJson::Value::Value(ordered_json value) : m_node(std::make_unique<Node>())
{
    m_node->kind = Node::Kind::Fresh;
    m_node->fresh = std::move(value);
}

// A Built container starts empty and accepts appends, which a Fresh object does not.
EditableJson::Value EditableJson::Value::object()
{
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Built;
    node->bracket = '{';
    return Value(std::move(node));
}

EditableJson::Value EditableJson::Value::array()
{
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Built;
    node->bracket = '[';
    return Value(std::move(node));
}

EditableJson::Value::Value(Value &&) noexcept = default;
EditableJson::Value &EditableJson::Value::operator=(Value &&) noexcept = default;
EditableJson::Value::~Value() = default;

bool EditableJson::Value::isObject() const
{
    return m_node->isObject();
}

bool EditableJson::Value::isArray() const
{
    return m_node->isArray();
}

json EditableJson::Value::json() const
{
    return m_node->value();
}

std::string EditableJson::Value::text() const
{
    // Untouched source values return their exact text; anything else is dumped anew through
    // json_fields::dump.
    if (m_node->kind == Node::Kind::Original && !m_node->edited()) {
        return std::string(m_node->span());
    }
    return json_fields::dump(json());
}

EditableJson::Value *EditableJson::Value::member(std::string_view key)
{
    // Searches from the back, so with duplicate keys the last live one is found, the same one
    // json() lets win.
    for (auto it = m_node->children.rbegin(); it != m_node->children.rend(); ++it) {
        if (!(*it)->removed && (*it)->key == key) {
            return &(*it)->value;
        }
    }
    return nullptr;
}

std::size_t EditableJson::Value::count(std::string_view key) const
{
    return static_cast<std::size_t>(std::count_if(m_node->children.begin(), m_node->children.end(),
        [&](const auto &child) { return !child->removed && child->key == key; }));
}

bool EditableJson::Value::hasDuplicateKeys() const
{
    // Arrays and scalars report no duplicates.
    if (m_node->bracket != '{') {
        return false;
    }
    std::vector<std::string_view> keys;
    for (const auto &child : m_node->children) {
        if (!child->removed) {
            keys.push_back(child->key);
        }
    }
    // Sorting the live keys puts equal ones side by side for adjacent_find.
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

void EditableJson::Value::forEach(const std::function<void(const std::string &, Value &)> &visit)
{
    for (const auto &child : m_node->children) {
        if (!child->removed) {
            visit(child->key, child->value);
        }
    }
}

std::size_t EditableJson::Value::size() const
{
    return static_cast<std::size_t>(std::count_if(m_node->children.begin(), m_node->children.end(),
        [](const auto &child) { return !child->removed; }));
}

EditableJson::Value &EditableJson::Value::append(std::string key, Value value)
{
    m_node->requireContainer('{');
    // Appending a key already present adds a second member rather than replacing it; member then
    // finds the new one.
    return m_node->add(std::move(key), std::move(value)).value;
}

EditableJson::Value &EditableJson::Value::append(Value value)
{
    m_node->requireContainer('[');
    return m_node->add({}, std::move(value)).value;
}

void EditableJson::Value::removeMember(std::string_view key)
{
    m_node->requireContainer('{');
    // Removes every live member with that key, duplicates included.
    m_node->remove([&](const Node::Child &child) { return child.key == key; });
}

void EditableJson::Value::removeElementsIf(const std::function<bool(const Value &)> &unwanted)
{
    m_node->requireContainer('[');
    m_node->remove([&](const Node::Child &child) { return unwanted(child.value); });
}

void EditableJson::Value::replace(ordered_json value)
{
    // The node is reset in place, so references to this Value stay valid; its old position is kept
    // so text still splits the document around a replaced root.
    const auto source = m_node->source;
    const auto begin = m_node->begin;
    const auto end = m_node->end;
    *m_node = Node{};
    m_node->kind = Node::Kind::Fresh;
    m_node->fresh = std::move(value);
    // Where it stood, for the text before it.
    m_node->source = source;
    m_node->begin = begin;
    m_node->end = end;
}

// Works like replace, but the text is written verbatim and parsed only when its value or type is
// asked for.
void EditableJson::Value::replaceWithText(std::string text)
{
    const auto source = m_node->source;
    const auto begin = m_node->begin;
    const auto end = m_node->end;
    *m_node = Node{};
    m_node->kind = Node::Kind::Raw;
    m_node->raw = std::move(text);
    m_node->source = source;
    m_node->begin = begin;
    m_node->end = end;
}

} // namespace brimlet
