/*
 * Tests the life cycle of owned objects: creation hooks, registration with a container, order of
 * destruction, and failure. Small classes write their creation and destruction into a shared log,
 * g_log, which the tests compare with the expected order. The fixture empties the log before each
 * test, and some tests empty it again after their setup.
 */
#include "model/FObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

std::vector<std::string> g_log;

class Leaf : public TFObject {
public:
    Leaf(TFObject* owner, std::string name) : TFObject(owner), name_(std::move(name)) {}
    ~Leaf() override { g_log.push_back("~" + name_); }

protected:
    void Init() override { g_log.push_back("init " + name_); }

private:
    std::string name_;
};

class Box : public TFContainer {
public:
    Box(TFObject* owner, std::string name) : TFContainer(owner), name_(std::move(name)) {}
    ~Box() override { g_log.push_back("~" + name_); }
    // Count() is logged before the new member is in the list, so the first one reports 0.
    void BeforeAdd(TFObject*) override { g_log.push_back("add to " + name_ + " (" + std::to_string(Count()) + ")"); }

private:
    std::string name_;
};

// A hook that must see the finished object, as a range's rebuild does.
class Rebuilt : public TFObject {
public:
    explicit Rebuilt(TFObject* owner) : TFObject(owner), points_(5) {}
    // Stays -1 if the hook never gets here.
    int seenPoints = -1;

protected:
    // Reads a field set by this class's constructor, so it works only when the hooks run after
    // construction is complete. A virtual call from the base constructor would not reach this
    // override.
    void RunCreationHooks() override
    {
        TFObject::RunCreationHooks();
        seenPoints = points_;
    }

private:
    int points_;
};

class Throws : public TFObject {
public:
    explicit Throws(TFObject* owner) : TFObject(owner) { throw std::runtime_error("no"); }
};

struct FObjectTest : testing::Test {
    void SetUp() override { g_log.clear(); }
};

TEST_F(FObjectTest, CreationRunsHooksThenRegisters)
{
    FOwned<Box> root = CreateOwned<Box>(nullptr, "root");
    g_log.clear();
    Leaf* a = TFObject::Create<Leaf>(root.get(), "a");
    // Init comes first, so a container is told only about a member whose hook has run.
    EXPECT_EQ(g_log, (std::vector<std::string>{"init a", "add to root (0)"}));
    EXPECT_EQ(root->Members(), TMembers{a});

    auto* r = TFObject::Create<Rebuilt>(root.get());
    EXPECT_EQ(r->seenPoints, 5);
    EXPECT_EQ(root->Count(), 2u);
}

TEST_F(FObjectTest, DestroysLastFirstAndDepthFirst)
{
    auto root = CreateOwned<Box>(nullptr, "root");
    TFObject::Create<Leaf>(root.get(), "a");
    Box* inner = TFObject::Create<Box>(root.get(), "inner");
    TFObject::Create<Leaf>(inner, "inner.x");
    TFObject::Create<Leaf>(inner, "inner.y");
    TFObject::Create<Leaf>(root.get(), "b");
    g_log.clear();
    root.reset();
    // "~inner" follows its own members. A destructor body runs before that of its base class, so
    // the members must already be gone when ~Box begins.
    EXPECT_EQ(g_log, (std::vector<std::string>{"~b", "~inner.y", "~inner.x", "~inner", "~a", "~root"}));
}

TEST_F(FObjectTest, DirectDestructionUnlistsTheMember)
{
    auto root = CreateOwned<Box>(nullptr, "root");
    Leaf* a = TFObject::Create<Leaf>(root.get(), "a");
    Leaf* b = TFObject::Create<Leaf>(root.get(), "b");
    Leaf* c = TFObject::Create<Leaf>(root.get(), "c");
    TFObject::Destroy(b);
    EXPECT_EQ(root->Members(), (TMembers{a, c}));
    g_log.clear();
    root->Clear();
    // Clearing an empty container is allowed and logs nothing more.
    root->Clear();
    EXPECT_EQ(g_log, (std::vector<std::string>{"~c", "~a"}));
    EXPECT_EQ(root->Count(), 0u);
}

TEST_F(FObjectTest, OwnerThatIsNoContainerOwnsNothing)
{
    auto plain = CreateOwned<Leaf>(nullptr, "plain");
    {
        // The plain owner is only remembered as Owner(); the child's lifetime belongs to the
        // FOwned handle and ends with this block.
        auto child = CreateOwned<Leaf>(plain.get(), "child");
        EXPECT_EQ(child->Owner(), plain.get());
    }
    EXPECT_EQ(g_log.back(), "~child");
    auto root = CreateOwned<Box>(nullptr, "root");
    // A container destroys its members, so an FOwned handle to one would be a second owner. The
    // request is refused and nothing stays listed.
    EXPECT_THROW(CreateOwned<Leaf>(root.get(), "double"), std::logic_error);
    EXPECT_EQ(root->Count(), 0u);
}

TEST_F(FObjectTest, FailedConstructionIsNeverListed)
{
    auto root = CreateOwned<Box>(nullptr, "root");
    EXPECT_THROW(TFObject::Create<Throws>(root.get()), std::runtime_error);
    // The constructor throws before registration, so the container never holds a pointer to the
    // failed object.
    EXPECT_EQ(root->Count(), 0u);
}

} // namespace
} // namespace zl
