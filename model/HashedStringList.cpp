#include "model/HashedStringList.h"

namespace zl {

std::string THashedStringList::Key(std::string_view text) const
{
    std::string key(text);
    if (!caseSensitive_)
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return key;
}

bool THashedStringList::NameOf(std::string_view line, std::string_view& name)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = line.substr(0, eq);
    return true;
}

void THashedStringList::Add(std::string line)
{
    int index = static_cast<int>(lines_.size());
    if (lineTableValid_)
        lineTable_[Key(line)] = index;
    if (nameTableValid_) {
        std::string_view name;
        if (NameOf(line, name))
            nameTable_[Key(name)] = index;
    }
    lines_.push_back(std::move(line));
}

void THashedStringList::Delete(size_t index)
{
    if (index >= lines_.size())
        return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::Clear()
{
    lines_.clear();
    lineTable_.clear();
    nameTable_.clear();
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::SetCaseSensitive(bool on)
{
    if (on == caseSensitive_)
        return;
    caseSensitive_ = on;
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::BuildLines() const
{
    lineTable_.clear();
    lineTable_.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i)
        lineTable_[Key(lines_[i])] = static_cast<int>(i);
    lineTableValid_ = true;
}

void THashedStringList::BuildNames() const
{
    nameTable_.clear();
    nameTable_.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (NameOf(lines_[i], name))
            nameTable_[Key(name)] = static_cast<int>(i);
    }
    nameTableValid_ = true;
}

int THashedStringList::IndexOf(const std::string& line) const
{
    if (!lineTableValid_)
        BuildLines();
    auto it = lineTable_.find(caseSensitive_ ? line : Key(line));
    return it == lineTable_.end() ? -1 : it->second;
}

int THashedStringList::IndexOfName(const std::string& name) const
{
    if (!nameTableValid_)
        BuildNames();
    auto it = nameTable_.find(caseSensitive_ ? name : Key(name));
    return it == nameTable_.end() ? -1 : it->second;
}

} // namespace zl
