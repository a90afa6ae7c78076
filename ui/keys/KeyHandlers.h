#pragma once

#include "display/ValueCallbacks.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zl {

// The soft key that sent a click.
struct TKeySender {
    std::string name;
    int tag = 0;
};

// A click handler; the sender is none when a menu item or code runs it.
using TKeyClick = std::function<void(const TKeySender* sender)>;
using TPageEvent = std::function<void()>;

// The handlers of the soft keys, by the names the key table gives them.
// Each key family registers its own; a name nobody registered reads as no
// handler (an empty function), so that key does no more than the key table
// makes it do (open its page, say).
class TKeyHandlers {
public:
    void SetClick(const std::string& name, TKeyClick handler) { clicks_[name] = std::move(handler); }
    void SetGetValue(const std::string& name, TOnGetValue handler) { getters_[name] = std::move(handler); }
    void SetSetValue(const std::string& name, TOnSetValue handler) { setters_[name] = std::move(handler); }
    void SetIncrement(const std::string& name, TOnIncrement handler) { steps_[name] = std::move(handler); }
    void SetSetText(const std::string& name, TOnSetText handler) { texts_[name] = std::move(handler); }
    // The unit of the value a getter of that name gives.
    void SetUnitFactor(const std::string& getter, TOnGetUnitFactor handler) { units_[getter] = std::move(handler); }
    void SetPageEvent(const std::string& name, TPageEvent handler) { pageEvents_[name] = std::move(handler); }

    TKeyClick Click(std::string_view name) const { return Find(clicks_, name); }
    TOnGetValue GetValue(std::string_view name) const { return Find(getters_, name); }
    TOnSetValue SetValue(std::string_view name) const { return Find(setters_, name); }
    TOnIncrement Increment(std::string_view name) const { return Find(steps_, name); }
    TOnSetText SetText(std::string_view name) const { return Find(texts_, name); }
    TOnGetUnitFactor UnitFactor(std::string_view getter) const { return Find(units_, getter); }
    TPageEvent PageEvent(std::string_view name) const { return Find(pageEvents_, name); }

    // Whether a handler of any kind carries this name.
    bool Has(std::string_view name) const
    {
        return clicks_.contains(name) || getters_.contains(name) || setters_.contains(name) ||
               steps_.contains(name) || texts_.contains(name) || pageEvents_.contains(name) ||
               units_.contains(name);
    }

private:
    template <typename F>
    using Map = std::map<std::string, F, std::less<>>;

    template <typename F>
    static F Find(const Map<F>& map, std::string_view name)
    {
        auto it = map.find(name);
        return it == map.end() ? F() : it->second;
    }

    Map<TKeyClick> clicks_;
    Map<TOnGetValue> getters_;
    Map<TOnSetValue> setters_;
    Map<TOnIncrement> steps_;
    Map<TOnSetText> texts_;
    Map<TOnGetUnitFactor> units_;
    Map<TPageEvent> pageEvents_;
};

} // namespace zl
