// A text passed on a piece at a time. A file's new text need not exist whole
// in memory: a rule can hand on its result as it makes it, straight to the
// writer, so that a large file's update never holds two full texts at once.
#pragma once

#include <cstddef>
#include <string>

namespace morvane {

// What takes a text's pieces, in order.
class TextSink {
  public:
    // Takes the next `count` units. False stops the text: the sink refuses
    // the rest (a write that failed, say).
    virtual bool Append(const wchar_t* units, std::size_t count) = 0;

  protected:
    ~TextSink() = default;
};

// A text that can hand itself on, as often as asked and the same each time.
class TextSource {
  public:
    // Hands the whole text to `sink`; false when the sink stopped it. May
    // raise what making the text raises (std::bad_alloc).
    virtual bool SendTo(TextSink& sink) const = 0;

  protected:
    ~TextSource() = default;
};

// A text held whole, as a source.
class WholeText final : public TextSource {
  public:
    explicit WholeText(const std::wstring& text) : text_(text) {}
    bool SendTo(TextSink& sink) const override {
        return text_.empty() || sink.Append(text_.data(), text_.size());
    }

  private:
    const std::wstring& text_;
};

// Collects the pieces into a string.
class StringSink final : public TextSink {
  public:
    explicit StringSink(std::wstring& text) : text_(text) {}
    bool Append(const wchar_t* units, std::size_t count) override {
        text_.append(units, count);
        return true;
    }

  private:
    std::wstring& text_;
};

// Counts the units and compares them with `expected`, without stopping the
// text at the first difference.
class ComparingSink final : public TextSink {
  public:
    explicit ComparingSink(const std::wstring& expected) : expected_(expected) {}
    bool Append(const wchar_t* units, std::size_t count) override {
        same_ = same_ && count <= expected_.size() - length_ &&
                expected_.compare(length_, count, units, count) == 0;
        length_ += count;
        return true;
    }
    // Whether the text so far is exactly `expected`.
    bool Same() const { return same_ && length_ == expected_.size(); }
    std::size_t Length() const { return length_; }

  private:
    const std::wstring& expected_;
    std::size_t length_ = 0;
    bool same_ = true;
};

}  // namespace morvane
