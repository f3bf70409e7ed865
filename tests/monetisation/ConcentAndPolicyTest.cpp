/*
 * Checks the consent question: when it is shown, what an answer stores, and that the ad wrapper
 * starts only once a choice exists. makePanel builds the wrapper and the panel and runs the first
 * frame, in which the stored choice is read. The ConsentSet preference links the two sides, since
 * the panel writes it and the wrapper reads it when it builds a request.
 */
#include "monetisation/ConcentAndPolicy.hpp"

#include "core/PreferenceKeys.hpp"
#include "monetisation/MobAdsFixture.hpp"

namespace platform::test {
namespace {

class ConcentAndPolicyTest : public MobAdsTest {
  protected:
    ConcentAndPolicy& makePanel() {
        makeWrapper();
        GameObject& root = world().createObject("Consent");
        auto& c = root.addComponent<ConcentAndPolicy>();
        c.consentPanel = &world().createObject("ConsentPanel", &root);
        GameObject& privacy = world().createObject("PrivacyPanel", &root);
        // Off from the start, so the change made by ShowPrivacy can be seen.
        privacy.setActive(false);
        c.privacyPanel = &privacy;
        // The panel decides in this frame whether to ask, so a test must store its preferences
        // before calling makePanel.
        frames(1);
        return c;
    }
    bool active(const char* name) { return world().find(name)->activeSelf(); }
    std::size_t initializeCalls() { return count("ad", {{"call", "initialize"}}); }
    void answer(bool accept, int stored, const char* request);
};

TEST_F(ConcentAndPolicyTest, StoredChoiceStartsTheWrapperAndHidesTheQuestion) {
    // A stored refusal counts as an answer: what matters is that the key exists, not that its
    // value is 1.
    prefs().setInt(PreferenceKeys::ConsentSet, 0);
    makePanel();
    EXPECT_FALSE(active("ConsentPanel"));
    EXPECT_EQ(initializeCalls(), 1u);
}

// The panel comes up with no stored choice; the answer is stored, the panel goes and the wrapper
// starts, with requests personalised only after Accept.
void ConcentAndPolicyTest::answer(bool accept, int stored, const char* request) {
    ConcentAndPolicy& panel = makePanel();
    EXPECT_TRUE(active("ConsentPanel"));
    EXPECT_EQ(initializeCalls(), 0u) << "no wrapper start before the answer";

    accept ? panel.Accept() : panel.Decline();
    EXPECT_EQ(prefs().getInt(PreferenceKeys::ConsentSet), stored);
    EXPECT_FALSE(active("ConsentPanel"));
    EXPECT_EQ(initializeCalls(), 1u);
    // The whole JSON text is compared, so an extra or missing field fails as well as a wrong
    // "npa".
    EXPECT_EQ(MobAdsNetwork::instance->CreateAdRequest().toJson().dump(), request);
}

TEST_F(ConcentAndPolicyTest, AcceptStoresOneAndStartsTheWrapper) {
    answer(true, 1, R"({"keywords":["game"],"extras":{}})");
}

TEST_F(ConcentAndPolicyTest, DeclineStoresZeroAndRequestsStayNonPersonalised) {
    answer(false, 0, R"({"keywords":["game"],"extras":{"npa":"1"}})");
}

TEST_F(ConcentAndPolicyTest, PrivacyPanelOpensAndCloses) {
    ConcentAndPolicy& panel = makePanel();
    panel.ShowPrivacy();
    EXPECT_TRUE(active("PrivacyPanel"));
    panel.PrivacyOkay();
    EXPECT_FALSE(active("PrivacyPanel"));
}

}  // namespace
}  // namespace platform::test
