#include <tovrel/platform/ComRef.h>

#include <gtest/gtest.h>

#include <utility>

#include <tovrel/platform/UnknownImpl.h>

namespace tovrel {
namespace {

// Counts its references and never deletes itself, so that a test can read
// the count after every reference has gone.
class Counted final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return count_.AddRefImpl(); }
    ULONG Release() override { return count_.ReleaseImpl(); }
    ULONG Count() const { return count_.Count(); }

private:
    UnknownImpl count_;  // starts at 1: the test's own reference
};

TEST(ComRefTest, EveryReferenceTakenIsReleasedOnce) {
    Counted object;
    {
        ComRef<Counted> shared = ComRef<Counted>::Share(&object);
        EXPECT_EQ(object.Count(), 2u);
        ComRef<Counted> moved(std::move(shared));
        // The state after a move is what is tested.
        EXPECT_EQ(shared.get(), nullptr);  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(object.Count(), 2u);
        ComRef<Counted> assigned = ComRef<Counted>::Share(&object);
        assigned = std::move(moved);  // the reference assigned held goes
        EXPECT_EQ(object.Count(), 2u);
        EXPECT_EQ(assigned.get(), &object);
    }
    EXPECT_EQ(object.Count(), 1u);

    object.AddRef();
    ComRef<Counted> adopted(&object);  // takes over the reference just made
    Counted** slot = adopted.out();    // releases it before the callee writes
    EXPECT_EQ(object.Count(), 1u);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_FALSE(ComRef<Counted>::Share(nullptr));
}

}  // namespace
}  // namespace tovrel
