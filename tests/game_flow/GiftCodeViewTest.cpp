// Gift codes on the game's side: the reward payload read into items by its three forms, the
// summary a player reads, and the gift-code screen bound to whatever template it is given
// (the game's own, one without a status line, none at all) with the code sent trimmed, once.
#include <gtest/gtest.h>

#include "app/GameplayScene.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/giftcode/TangleGiftCodeRewardAdapter.h"
#include "bus/giftcode/GiftCodeRedeemService.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "game/economy/CoinsManager.h"
#include "game_flow/FlowWorld.h"
#include "host/store/Prefs.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/InputField.h"

using namespace tangle;
using Bus::GiftCodeRedeemService;
using Bus::GiftCodeRewardItem;
using Bus::Json;
using tangle::testing::GameplayWorld;
using tangle::testing::RecordingFlow;

namespace {

// These PlayerPrefs keys double as item ids in resolved rewards, so the same constant names a
// reward and reads the inventory it ends up in.
const std::string Shuffle = "ItemShuffleCount", Collect = "ItemForceCollectCount";

// A redeem that answers a frame later with a chosen result, and records the codes sent.
class RedeemFlow : public RecordingFlow {
  public:
    using RecordingFlow::RecordingFlow;
    // The code is recorded before the wait, so a test sees it as soon as the task has started. The
    // answer is read after the wait, so the value at that moment counts. Both parameters are taken
    // by value because the coroutine uses its frame after the caller has returned.
    host::Task RedeemDetailedRoutine(std::string code,
                                     Bus::RedeemDetailedCallback callback) override {
        sent.push_back(code);
        co_await host::Wait::NextFrame();
        callback(answer);
    }
    std::vector<std::string> sent;
    // A refusal without a message unless a test sets something else, so nothing is granted by
    // accident.
    Bus::ServiceResult<Bus::RedeemResponseData> answer =
        Bus::ServiceResult<Bus::RedeemResponseData>::Fail("", 200, "");
};

// Wraps a reward written as JSON text into a successful answer, leaving all other response fields
// at their defaults.
Bus::ServiceResult<Bus::RedeemResponseData> Granting(const char* reward) {
    Bus::RedeemResponseData data;
    data.reward.value = Json::parse(reward);
    return Bus::ServiceResult<Bus::RedeemResponseData>::Ok(data, 200, "");
}

struct GiftWorld : GameplayWorld {
    // The order matters. The runner's object is kept across screen loads so that the redeem tasks
    // running on it survive them, and the facade is reset before the flow is registered, since a
    // reset afterwards would drop it again.
    GiftWorld() : GameplayWorld("quick_win") {
        Load();
        auto* holder = host::GameObject::Create("RedeemFlow");
        holder->engine().DontDestroyOnLoad(holder);
        tangle::testing::ResetFacade();
        flow = std::make_unique<RedeemFlow>(*holder->AddComponent<tangle::testing::FlowRunner>());
        Bus::GoogleSdkRuntime::Register(flow.get());
    }
    // Runs before the members are destroyed, so the static facade lets go of the flow while it
    // still exists.
    ~GiftWorld() { tangle::testing::ResetFacade(); }
    // Goes through the button on the screen as a player would. EXPECT is used because ASSERT needs
    // a function returning void, so callers check the pointer for null.
    GiftCodeView* Open() {
        EXPECT_TRUE(Click(GameplayNames::GiftCodeButton));
        Frame();
        return GiftCodeView::Instance();
    }
    // Owned here, while the facade only gets the raw pointer. The name hides the flow() method of
    // the base class.
    std::unique_ptr<RedeemFlow> flow;
};

} // namespace

TEST(GiftCodeView, OfflineItSaysWhyAndOffersToSignIn) {
    GiftWorld w;
    // Set before the view opens, so it comes up in its offline form.
    w.flow->online = false;
    GiftCodeView* view = w.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->OffersSignIn());
    EXPECT_EQ(view->statusText->text,
              Bus::ConfigCtrl::GetStringByKey(Bus::CustomLanguageKey::GiftCodeNeedsServer));
    // The claim button itself takes on the sign-in role, and its caption has to change with it.
    EXPECT_EQ(view->claimButton->gameObject()->GetComponentInChildren<host::ui::Text>()->text,
              GiftCodeView::SignInCaption);
    ASSERT_TRUE(view->claimButton->Click());
    EXPECT_FALSE(GiftCodeView::IsOpen()) << "on its way to the sign-in";
    EXPECT_TRUE(w.log.ContainsSubstring("Connection: retrying the game server."));
    EXPECT_EQ(w.flow->detailedRedeems, 0) << "nothing was sent";
}

TEST(GiftCodeRewards, ThePayloadsFormsResolveToItemsAndTheirSummary) {
    TangleGiftCodeRewardAdapter adapter;
    // The items are compared in order, the summary as the player reads it. An empty list with an
    // empty summary means the payload grants nothing.
    struct Case {
        const char* reward;
        std::vector<GiftCodeRewardItem> items;
        const char* summary;
    };
    // Names are trimmed and matched in any case, numbers may come as text, and fractions are cut:
    // 2.9 gives 2, while 0.5 gives 0 and is dropped. Unknown names or types and bare values in a
    // list are skipped without losing their neighbours. Two spellings of coins stay separate items
    // but add up in the summary, 10 + 5 to 15. An amount of 3000000000 is above the 32-bit limit
    // of 2147483647 and is dropped, not wrapped.
    const Case cases[] = {
        {R"({"coins": 100, "shuffle": 2})",
         {{"coins", 100}, {Shuffle, 2}},
         "Coins x100, Shuffle x2"},
        {R"({"item_type": 2, "amount": 3})", {{Collect, 3}}, "Collect x3"},
        {R"({"item_type": 0, "amount": 500})", {{"coins", 500}}, "Coins x500"},
        {R"([{"itemType": 1, "count": 1}, {"item_type": 7, "count": 1}, 5])",
         {{Shuffle, 1}},
         "Shuffle x1"},
        {R"({"coins": 10, "coin": 5})", {{"coins", 10}, {"coins", 5}}, "Coins x15"},
        {R"({"item_type": "1", "amount": 2.9})", {{Shuffle, 2}}, "Shuffle x2"},
        {R"({"item_type": 1, "amount": 0.5})", {}, ""},
        {R"({" Force_Collect ": " 4 ", "gems": 9})", {{Collect, 4}}, "Collect x4"},
        {R"({"gems": 9, "stars": 1})", {}, ""},
        {R"({})", {}, ""},
        {R"({"coins": -5, "shuffle": "lots"})", {}, ""},
        {R"({"coins": 3000000000})", {}, ""},
        {R"("coins")", {}, ""},
        {R"(null)", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        auto items = GiftCodeRedeemService::ResolveRewards(Json::parse(c.reward), &adapter);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(GiftCodeRedeemService::BuildRewardSummary(items, &adapter), c.summary);
    }
    // Without an adapter there is nobody to give names a meaning, so the result is empty.
    EXPECT_TRUE(GiftCodeRedeemService::ResolveRewards(Json::parse("{}"), nullptr).empty());
}

TEST(GiftCodeView, SendsTheTrimmedCodeOnceGrantsAndClosesOrShowsWhy) {
    GiftWorld w;
    GiftCodeView* view = w.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->giftCodeInput && view->claimButton && view->closeButton && view->statusText);

    // Only blanks: the screen says so and nothing goes out.
    view->giftCodeInput->SetText(" \t ");
    ASSERT_TRUE(w.Click("ClaimBtn"));
    w.Frame();
    EXPECT_TRUE(w.flow->sent.empty());
    EXPECT_EQ(w.LastToast(), "Please enter a gift code.");

    // A refusal with a message shows it; one without says to try again.
    view->giftCodeInput->SetText("  spring  ");
    w.flow->answer = Bus::ServiceResult<Bus::RedeemResponseData>::Fail("No such code.", 200, "");
    ASSERT_TRUE(w.Click("ClaimBtn"));
    // Called directly while the first answer is still outstanding. The single entry in the sent
    // list shows that the second tap was swallowed.
    view->OnClaim(); // a second tap while the first runs
    EXPECT_EQ(w.flow->sent, std::vector<std::string>{"spring"});
    // The flow answers one frame after the code was sent, and two frames carry the test past that
    // point.
    w.Frame();
    w.Frame();
    EXPECT_EQ(view->statusText->text, "No such code.");
    EXPECT_TRUE(GiftCodeView::IsOpen());
    w.flow->answer = Bus::ServiceResult<Bus::RedeemResponseData>::Fail("", 0, "");
    // This claim gets through only if the refusal before it released the lock against double taps.
    ASSERT_TRUE(w.Click("ClaimBtn"));
    w.Frame();
    w.Frame();
    EXPECT_EQ(view->statusText->text, "Redeem failed. Please try again later.");

    // Granted: the balance and the inventory grow, one save is asked for, the screen closes.
    const int coins = CoinsManager::Instance()->collectedCoins;
    w.flow->answer = Granting(R"({"coins": 100, "force_collect": 1})");
    // Cleared just before the claim, so the one save found below comes from the grant.
    w.flow->saveNow.clear();
    ASSERT_TRUE(w.Click("ClaimBtn"));
    w.Frame();
    w.Frame();
    // The coins land in the running manager and the item in PlayerPrefs, so both targets are
    // checked separately.
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, coins + 100);
    EXPECT_EQ(host::PlayerPrefs::GetInt(Collect, 0), 1);
    EXPECT_EQ(w.flow->saveNow, std::vector<std::string>{"gift_code_reward"});
    EXPECT_TRUE(w.flow->dirty.empty()) << "no notice per item while granting";
    EXPECT_FALSE(GiftCodeView::IsOpen());
    EXPECT_EQ(w.LastToast(), "Redeemed: Coins x100, Collect x1");
}

TEST(GiftCodeView, OpensOnceAndBindsToWhateverTemplateItIsGiven) {
    GiftWorld w;
    GiftCodeView* view = w.Open();
    ASSERT_NE(view, nullptr);
    GiftCodeView::OpenView();
    EXPECT_EQ(GiftCodeView::Instance(), view) << "a second open brings the same view to the front";
    // The open view has to go first, because an open call while it exists would return it and
    // build nothing from the new templates.
    GiftCodeView::CloseView();
    EXPECT_FALSE(GiftCodeView::IsOpen());

    using host::ui::Placement;
    using host::ui::Ui;
    // Each build function fills an empty root in its own way. The flag tells whether the view is
    // expected to give up on the template and build its own screen, recognised by a child called
    // Card.
    struct Case {
        const char* what;
        void (*build)(host::GameObject&);
        bool builtScreen;
    };
    // The templates leave something out in turn. The first nests the claim button in a row and has
    // no status line, so the search must go deeper than direct children and a status text must be
    // supplied. The second uses other button names and has a plain label in a box where the input
    // field should be. The third offers nothing to type into, so the whole screen is built.
    const Case cases[] = {
        {"no status line",
         [](host::GameObject& root) {
             Ui::InputField(&root, "Field", Placement::Fill(), "");
             auto row = Ui::Element(&root, "Row", Placement::At({0.5f, 0.5f}, {400, 100}, {90, 0}));
             Ui::Button(row, "ClaimBtn", Placement::Fill(), "Claim");
             Ui::Button(&root, "CloseBtn", Placement::Fill(), "Close");
         },
         false},
        {"a box and a text for the field",
         [](host::GameObject& root) {
             auto box = Ui::Panel(&root, "GiftCode", Placement::Fill());
             Ui::Label(box, "GiftCodeText", Placement::Fill(), "", 20);
             Ui::Button(&root, "ClaimButton", Placement::Fill(), "Claim");
             Ui::Button(&root, "CloseButton", Placement::Fill(), "Close");
         },
         false},
        {"no field at all",
         [](host::GameObject& root) { Ui::Label(&root, "Title", Placement::Fill(), "Hi", 20); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round registers under the same path, so the open call that follows gets this
        // round's template.
        w.engine.RegisterTemplate(GiftCodeView::ResourcePath, c.build);
        GiftCodeView::OpenView();
        GiftCodeView* v = GiftCodeView::Instance();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->giftCodeInput && v->claimButton && v->closeButton && v->statusText);
        EXPECT_EQ(v->gameObject()->transform()->Find("Card") != nullptr, c.builtScreen);
        v->Bind(); // again: nothing more is built or wired
        // One listener after binding twice: a second one would send the code twice for one tap.
        EXPECT_EQ(v->claimButton->onClick.ListenerCount(), 1u);
        v->giftCodeInput->SetText(" code ");
        w.flow->sent.clear();
        // Pressed through the bound pointer, as the button's name differs between the templates.
        ASSERT_TRUE(v->claimButton->Click());
        EXPECT_EQ(w.flow->sent, std::vector<std::string>{"code"});
        w.Frame();
        w.Frame();
        // The default answer is a refusal, so the view is still open here and it is the close
        // button that ends it.
        ASSERT_TRUE(v->closeButton->Click());
        EXPECT_FALSE(GiftCodeView::IsOpen());
    }
}
