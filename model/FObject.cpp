#include "model/FObject.h"

#include <algorithm>
#include <iterator>

namespace zl {

TFObject::~TFObject()
{
    // Deleted without Destroy: still leave the owner's list consistent.
    if (listed_)
        if (auto* container = dynamic_cast<TFContainer*>(owner_))
            container->Remove(this);
}

void TFObject::AfterConstruction()
{
    if (auto* container = dynamic_cast<TFContainer*>(owner_)) {
        container->Add(this);
        listed_ = true;
    }
}

void TFObject::BeforeDestruction()
{
    if (listed_) {
        listed_ = false;
        if (auto* container = dynamic_cast<TFContainer*>(owner_))
            container->Remove(this);
    }
}

void TFObject::Destroy(TFObject* object)
{
    if (!object)
        return;
    object->BeforeDestruction();
    delete object;
}

TFContainer::~TFContainer()
{
    if (!members_.empty())
        Clear();
}

void TFContainer::Add(TFObject* object)
{
    BeforeAdd(object);
    members_.push_back(object);
}

void TFContainer::Remove(TFObject* object)
{
    // Members leave last first (Clear, teardown): search from the back.
    auto it = std::find(members_.rbegin(), members_.rend(), object);
    if (it != members_.rend())
        members_.erase(std::next(it).base());
}

void TFContainer::Clear()
{
    // Each destroyed member unlists itself, so entry i is the last when read.
    for (size_t i = members_.size(); i-- > 0;) {
        if (i >= members_.size())
            continue;
        if (TFObject* member = members_[i])
            Destroy(member);
    }
    members_.clear();
}

void TFContainer::BeforeDestruction()
{
    Clear();
    TFObject::BeforeDestruction();
}

} // namespace zl
