/*
 * Maps a message that names an object, component or field to a line and column in JSON text. The
 * constructor parses the text with a character counter while a SAX recorder stores each value's
 * offset under its JSON pointer. A lookup walks the document by names to build such a pointer,
 * then reads the offset from that map.
 */
#include "app/driver/json_positions.h"

#include <iterator>
#include <vector>

#include "engine/core/json_read.h"

namespace robot_game {

namespace {

using nlohmann::json;

// Counts the characters the parser has taken: at each event, about where the value ended or began.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* at = nullptr;
    // The count lives outside the iterator, so every copy the parser makes advances the same
    // total. Dereferencing leaves it alone; only an increment counts a character.
    size_t* taken = nullptr;
    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        ++*taken;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& o) const { return at == o.at; }
    bool operator!=(const CountingIterator& o) const { return at != o.at; }
};

// Records where every value starts, by its JSON pointer.
class Recorder : public nlohmann::json_sax<json> {
  public:
    Recorder(std::string_view text, const size_t& taken, std::map<std::string, size_t>& starts)
        : text_(text), taken_(taken), starts_(starts) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    // The event comes once the key's closing quote is taken, so the count is the offset just past
    // that quote. value() starts from there to find the field's value.
    bool key(string_t& k) override {
        frames_.back().key = escape(k);
        key_end_ = taken_;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    struct Frame {
        std::string pointer;
        bool array;
        size_t next = 0;
        std::string key;
    };
    // Escapes a key for a JSON pointer, one character at a time so that an added ~ is not escaped
    // again: "a/b~c" becomes "a~1b~0c".
    static std::string escape(const std::string& k) {
        std::string out;
        for (char c : k) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return out;
    }
    // Gives the pointer of the value now arriving. In an array each call also uses up an index, so
    // value() and open() call it exactly once per value; a second call would shift all later
    // elements.
    std::string here() {
        if (frames_.empty()) return "";
        Frame& f = frames_.back();
        return f.pointer + "/" + (f.array ? std::to_string(f.next++) : f.key);
    }
    // A scalar is seen once read: a field's value is found after its key instead.
    bool value() {
        const bool in_object = !frames_.empty() && !frames_.back().array;
        // For an array element or a lone scalar this is near the value's end, not its start, as
        // the count has already moved over it. The test for zero keeps the subtraction from
        // wrapping.
        size_t at = taken_ ? taken_ - 1 : 0;
        if (in_object) {
            at = key_end_;
            while (at < text_.size() && (text_[at] == ':' || text_[at] == ' ' || text_[at] == '\t' ||
                                         text_[at] == '\n' || text_[at] == '\r'))
                ++at;
        }
        starts_.emplace(here(), at);
        return true;
    }
    bool open(bool array) {
        // The pointer must be taken before the new frame is pushed, since here() reads the
        // parent's frame. The root has no parent and gets the empty pointer.
        const std::string p = here();
        starts_.emplace(p, taken_ ? taken_ - 1 : 0);
        frames_.push_back({p, array, 0, ""});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }
    std::string_view text_;
    const size_t& taken_;
    size_t key_end_ = 0;
    std::map<std::string, size_t>& starts_;
    std::vector<Frame> frames_;
};

// The text between `open` and the next quote after it, from `from`; "" when absent.
std::string quoted_after(const std::string& s, const std::string& open, size_t& from) {
    const size_t a = s.find(open, from);
    if (a == std::string::npos) return "";
    const size_t b = s.find('\'', a + open.size());
    if (b == std::string::npos) return "";
    from = b + 1;
    return s.substr(a + open.size(), b - a - open.size());
}

}  // namespace

// The text and the document are held by view and reference, not copied, so both must outlive this
// object.
JsonPositions::JsonPositions(std::string_view text, const json& doc, bool prefab)
    : text_(text), doc_(doc), prefab_(prefab) {
    size_t taken = 0;
    Recorder recorder(text, taken, starts_);
    CountingIterator first{text.data(), &taken}, last{text.data() + text.size(), &taken};
    json::sax_parse(first, last, &recorder);
}

std::optional<size_t> JsonPositions::offset_of(const std::string& path, const std::string& component,
                                               const std::string& field) const {
    std::string pointer;
    const json* entry = nullptr;
    const json* list = prefab_ ? nullptr : (doc_.contains("objects") ? &doc_["objects"] : nullptr);
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const json* found = nullptr;
        std::string at;
        // A prefab file's root is the object itself, so the first name is accepted unchecked and
        // the pointer stays empty.
        if (!entry && prefab_) {
            found = doc_.is_object() ? &doc_ : nullptr;
        } else if (list && list->is_array()) {
            // A path names the first of siblings that share a name.
            for (size_t i = 0; i < list->size() && !found; ++i) {
                const json& o = (*list)[i];
                if (o.is_object() && o.value("name", o.value("prefab", std::string())) == name) {
                    found = &o;
                    // For 'A/B', with A second at the top level and B its first child, the pointer
                    // grows to "/objects/1" and then "/objects/1/children/0".
                    at = (entry ? "/children/" : "/objects/") + std::to_string(i);
                }
            }
        }
        if (!found) break;  // inside a prefab instance: the instance's entry is as near as the file goes
        entry = found;
        pointer += at;
        list = entry->contains("children") ? &(*entry)["children"] : nullptr;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!entry) return std::nullopt;
    if (!component.empty() && entry->contains("components") && (*entry)["components"].is_array()) {
        const json& comps = (*entry)["components"];
        for (size_t k = 0; k < comps.size(); ++k)
            if (comps[k].is_object() && comps[k].value("type", std::string()) == component) {
                const std::string c = pointer + "/components/" + std::to_string(k);
                // Only whole fields are looked up: "points[2].x" is cut to "points". A field the
                // file does not hold falls back to its component's start.
                const std::string key = field.substr(0, field.find_first_of(".["));
                if (!key.empty() && starts_.count(c + "/fields/" + key))
                    return starts_.at(c + "/fields/" + key);
                if (starts_.count(c)) return starts_.at(c);
            }
    }
    // Reached when no component was asked for or none matched: the object's own start is the
    // answer.
    auto it = starts_.find(pointer);
    if (it == starts_.end()) return std::nullopt;
    return it->second;
}

std::string JsonPositions::locate(const std::string& message) const {
    size_t from = 0;
    const std::string path = quoted_after(message, "object '", from);
    if (path.empty()) return "";
    size_t after = from;
    std::string component, field;
    // The component must follow the object's closing quote directly, hence a compare at that
    // position; a search alone could pick up a later quote. 13 and 9 are the lengths of the two
    // openings.
    if (message.compare(after, 13, ", component '") == 0) {
        component = quoted_after(message, ", component '", after);
        if (message.compare(after, 9, ", field '") == 0) field = quoted_after(message, ", field '", after);
    }
    const std::optional<size_t> offset = offset_of(path, component, field);
    return offset ? engine::line_and_column(text_, *offset) : "";
}

}  // namespace robot_game
