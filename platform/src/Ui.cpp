#include "standin/Ui.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "standin/Faults.h"
#include "standin/UiControl.h"

namespace {

class StandinErrorInfo;

struct CountedString {
    std::unique_ptr<OLECHAR[]> characters;
    UINT length = 0;
};

struct State {
    std::recursive_mutex mutex;
    std::vector<standin::MessageBoxShown> boxes;
    HWND foreground = nullptr;
    std::map<BSTR, CountedString> strings;
    std::map<IErrorInfo*, std::unique_ptr<StandinErrorInfo>> errorInfos;
};

State& TheState() {
    static State state;
    return state;
}

class StandinErrorInfo final : public IErrorInfo {
  public:
    explicit StandinErrorInfo(std::wstring description) : description_(std::move(description)) {}
    ~StandinErrorInfo() = default;

    ULONG WINAPI AddRef() override {
        std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
        return ++references_;
    }
    ULONG WINAPI Release() override {
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        const ULONG left = --references_;
        // Erasing destroys this object; nothing of it is touched afterwards.
        if (left == 0) s.errorInfos.erase(this);
        return left;
    }
    HRESULT WINAPI GetDescription(BSTR* description) override {
        if (description == nullptr) return E_POINTER;
        *description =
            SysAllocStringLen(description_.data(), static_cast<UINT>(description_.size()));
        return S_OK;
    }

  private:
    std::wstring description_;
    ULONG references_ = 1;
};

const bool registered = [] {
    standin::RegisterReset([] {
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.boxes.clear();
        s.foreground = nullptr;
        s.strings.clear();
        s.errorInfos.clear();
    });
    return true;
}();

}  // namespace

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (standin::Enter("MessageBoxW", text != nullptr ? text : L"")) return 0;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    standin::MessageBoxShown shown;
    shown.owner = owner;
    shown.text = text != nullptr ? text : L"";
    shown.hasCaption = caption != nullptr;
    shown.caption = caption != nullptr ? caption : L"";
    shown.type = type;
    s.boxes.push_back(shown);
    return IDOK;
}

HWND WINAPI GetForegroundWindow() {
    standin::Enter("GetForegroundWindow");
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.foreground;
}

BSTR WINAPI SysAllocString(const OLECHAR* text) {
    if (text == nullptr) return nullptr;
    UINT length = 0;
    while (text[length] != 0) ++length;
    return SysAllocStringLen(text, length);
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (standin::Enter("SysAllocStringLen")) return nullptr;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    CountedString counted;
    counted.characters = std::make_unique<OLECHAR[]>(length + 1);
    counted.length = length;
    if (text != nullptr) std::copy(text, text + length, counted.characters.get());
    const BSTR address = counted.characters.get();
    s.strings.emplace(address, std::move(counted));
    return address;
}

void WINAPI SysFreeString(BSTR text) {
    standin::Enter("SysFreeString");
    if (text == nullptr) return;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.strings.erase(text);
}

UINT WINAPI SysStringLen(BSTR text) {
    standin::Enter("SysStringLen");
    if (text == nullptr) return 0;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const auto it = s.strings.find(text);
    return it != s.strings.end() ? it->second.length : 0;
}

namespace standin {

const std::vector<MessageBoxShown>& MessageBoxes() { return TheState().boxes; }

void SetForegroundWindowHandle(HWND window) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.foreground = window;
}

IErrorInfo* NewErrorInfo(const std::wstring& description) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto info = std::make_unique<StandinErrorInfo>(description);
    IErrorInfo* const address = info.get();
    s.errorInfos.emplace(address, std::move(info));
    return address;
}

int LiveErrorInfos() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return static_cast<int>(s.errorInfos.size());
}

int LiveStrings() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return static_cast<int>(s.strings.size());
}

}  // namespace standin
