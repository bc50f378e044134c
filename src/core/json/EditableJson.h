#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// A JSON text edited in place, for files that belong to someone else: every value no edit
/// touches keeps its bytes (key order, spacing, line ends, number spellings, escapes), and what
/// is added is laid out as the text's own: its indentation, line ends and spacing.
class EditableJson
{
    struct Layout;
    class Scanner;
    class Writer;

public:
    class Value;

    /// The text as a document; nothing when it is not JSON (see json_fields::parse). A blank
    /// text is an empty object, written afresh.
    static std::optional<EditableJson> parse(std::string text);

    EditableJson(EditableJson &&) noexcept;
    EditableJson &operator=(EditableJson &&) noexcept;
    ~EditableJson();

    Value &root();

    /// The edited text. Throws nlohmann::json::exception when an added text is not UTF-8.
    std::string text() const;

    class Value
    {
    public:
        /// A value to add, laid out where it goes.
        explicit Value(nlohmann::ordered_json value);
        static Value object();
        static Value array();

        Value(Value &&) noexcept;
        Value &operator=(Value &&) noexcept;
        ~Value();

        bool isObject() const;
        bool isArray() const;
        /// What the value means, whatever its spelling.
        nlohmann::json json() const;
        /// The value's text as it stands in the document; an edited value's as compact JSON.
        std::string text() const;

        /// The last member named \p key (the one a reader sees), or null.
        Value *member(std::string_view key);
        std::size_t count(std::string_view key) const;
        bool hasDuplicateKeys() const;
        /// Each member in order, or each element of an array with an empty key.
        void forEach(const std::function<void(const std::string &, Value &)> &visit);
        std::size_t size() const;

        Value &append(std::string key, Value value);
        Value &append(Value value);
        void removeMember(std::string_view key);
        void removeElementsIf(const std::function<bool(const Value &)> &unwanted);
        /// Takes the place of the value, laid out where it stands.
        void replace(nlohmann::ordered_json value);
        /// Takes the place of the value as written; \p text must be one JSON value.
        void replaceWithText(std::string text);

    private:
        friend class EditableJson;
        friend class Scanner;
        friend class Writer;
        struct Node;
        explicit Value(std::unique_ptr<Node> node);
        std::unique_ptr<Node> m_node;
    };

private:
    EditableJson();

    std::shared_ptr<const std::string> m_source;
    /// Whether the source held no value at all.
    bool m_blank = false;
    std::unique_ptr<Layout> m_layout;
    std::unique_ptr<Value> m_root;
};

} // namespace brimlet
