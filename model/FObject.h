#pragma once

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zl {

class TFContainer;

// Base of every model object. An object is made through TFObject::Create,
// which constructs it, runs its creation hooks (Init, and Rebuild for ranges)
// on the finished object, and only then lists it with its owner when the
// owner is a container. TFObject::Destroy unlists it before any of it is torn
// down. The owner link never changes.
class TFObject {
public:
    explicit TFObject(TFObject* owner) : owner_(owner) {}
    TFObject(const TFObject&) = delete;
    TFObject& operator=(const TFObject&) = delete;
    virtual ~TFObject();

    TFObject* Owner() const { return owner_; }
    template <typename T>
    T* OwnerAs() const { return dynamic_cast<T*>(owner_); }

    // Constructs T(args...), runs its hooks, then registers it with its owner.
    // An owner that is a container owns the object; otherwise the caller
    // does and must Destroy it (CreateOwned does that for you).
    template <typename T, typename... Args>
    static T* Create(Args&&... args);

    // Unlists the object (a container first destroys its members), then deletes it.
    static void Destroy(TFObject* object);

protected:
    // Hook run once on the finished object, before registration.
    virtual void Init() {}
    // The creation step: Init, and what derived classes add (a range rebuilds).
    virtual void RunCreationHooks() { Init(); }
    // Registration step: the owning container adds the object.
    void AfterConstruction();
    // Teardown step before the destructors: unlists the object.
    virtual void BeforeDestruction();

private:
    friend class TFContainer;
    TFObject* owner_;
    bool listed_ = false;
};

struct TFObjectDestroyer {
    void operator()(TFObject* object) const { TFObject::Destroy(object); }
};

// An object without a container owner, destroyed through the tree's teardown.
template <typename T>
using FOwned = std::unique_ptr<T, TFObjectDestroyer>;

using TMembers = std::vector<TFObject*>;

// A model object that owns a list of members in creation order and destroys
// them last first.
class TFContainer : public TFObject {
public:
    explicit TFContainer(TFObject* owner) : TFObject(owner) {}
    ~TFContainer() override;

    const TMembers& Members() const { return members_; }
    size_t Count() const { return members_.size(); }

    virtual void BeforeAdd(TFObject* object) {}
    virtual void Add(TFObject* object);
    virtual void Remove(TFObject* object);
    virtual void Clear();

protected:
    void BeforeDestruction() override;

private:
    TMembers members_;
};

template <typename T, typename... Args>
T* TFObject::Create(Args&&... args)
{
    std::unique_ptr<T> object(new T(std::forward<Args>(args)...));
    static_cast<TFObject*>(object.get())->RunCreationHooks();
    T* raw = object.release();
    try {
        static_cast<TFObject*>(raw)->AfterConstruction();
    } catch (...) {
        Destroy(raw);
        throw;
    }
    return raw;
}

template <typename T, typename... Args>
FOwned<T> CreateOwned(Args&&... args)
{
    T* object = TFObject::Create<T>(std::forward<Args>(args)...);
    if (object->template OwnerAs<TFContainer>()) {
        // The container already owns it; handing out a second owner would free it twice.
        TFObject::Destroy(object);
        throw std::logic_error("CreateOwned: the owner is a container");
    }
    return FOwned<T>(object);
}

} // namespace zl
