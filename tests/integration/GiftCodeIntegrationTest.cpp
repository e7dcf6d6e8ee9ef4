// Gift codes as a player redeems them: the code typed into the gift-code screen of a signed-in
// game, sent to the real game server over loopback, the reward granted to the balance and the
// inventory and the summary floated; every refusal shown in the screen's status line with
// nothing granted. Many devices claiming one code at the same moment get it granted once.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "OnlineDevice.h"
#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/giftcode/GiftCodeView.h"
#include "bus/views/TopLayerView.h"
#include "game/audio/Toast.h"
#include "host/input/Input.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/InputField.h"
#include "server/admin/AdminCommands.h"
#include "server/store/SqliteStore.h"

using namespace tangle;

namespace {

using Device = tangle::testing::OnlineDevice;
using tangle::testing::CopyAccounts;
using tangle::testing::StepUntil;
using tangle::testing::StoredProgress;

class GiftCodeIntegration : public tangle::testing::OnlineServerTest {
  protected:
    // tangle-server codes add CODE REWARD [options], on the server's own database.
    void AddCode(std::vector<std::string> args) {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        ASSERT_TRUE(store) << error;
        args.insert(args.begin(), {"codes", "add"});
        std::ostringstream out, err;
        ASSERT_EQ(server::RunAdminCommand(args, *store, std::time(nullptr), out, err), 0)
            << err.str();
    }
    // A code written to the database as it is, unchecked.
    void AddStoredCode(const server::CodeRecord& code) {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->AddCode(code));
    }
    // Another player redeems the code, so a code of one use is used up.
    void RedeemElsewhere(const std::string& code) {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->Redeem(code, "someone-else", std::time(nullptr)).status,
                  server::RedeemStatus::Redeemed);
    }
    int Uses(const std::string& code) {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        for (const auto& c : store->Codes())
            if (c.code == code) return int(c.uses);
        return -1;
    }
};

// The gift-code screen of one device, driven as a player drives it.
struct Screen {
    Device& device;

    // Opens the screen from the level screen's button and types the code into its field.
    void Type(const std::string& typed) {
        device.Do([&] {
            ASSERT_TRUE(LevelScreen::Click(device.engine, GameplayNames::GiftCodeButton));
            ASSERT_TRUE(GiftCodeView::IsOpen());
            ASSERT_TRUE(GiftCodeView::Instance()->giftCodeInput->isFocused())
                << "the field takes the keyboard at once";
            host::Input::TypeText(typed);
        });
        device.engine.Step(1 / 60.f);
    }
    bool Claim() {
        device.engine.MakeCurrent();
        return LevelScreen::Click(device.engine, "ClaimBtn");
    }
    bool Open() {
        device.engine.MakeCurrent();
        return GiftCodeView::IsOpen();
    }
    bool Busy() {
        device.engine.MakeCurrent();
        return GiftCodeView::IsOpen() && GiftCodeView::Instance()->isRedeeming;
    }
    std::string Status() {
        device.engine.MakeCurrent();
        auto* view = GiftCodeView::Instance();
        return view && view->statusText ? view->statusText->text : "";
    }
    std::string Floated() {
        device.engine.MakeCurrent();
        Toast* toast = Toast::Instance();
        return toast && toast->text ? toast->text->text : "";
    }
    bool WaitForAnswer() {
        return StepUntil(device.engine, [&] { return !Busy(); });
    }
};

} // namespace

TEST_F(GiftCodeIntegration, ACodeTypedOnTheScreenIsRedeemedOnceAndEveryRefusalIsShown) {
    AddCode({"WELCOME", R"({"coins":100,"shuffle":2})"});
    AddCode({"FORCE", R"({"item_type":2,"amount":3})"});
    AddCode({"LATE", R"({"coins":5})", "--expires", "2020-01-01"});
    AddCode({"ONCE", R"({"coins":5})", "--max-uses", "1"});
    // Stored before codes add checked payloads: the admin command refuses it now.
    AddStoredCode({"NOTHING", R"({"gems":5})", 0, 0, 0, std::time(nullptr)});
    RedeemElsewhere("ONCE");
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    Screen screen{d};

    struct Case {
        const char* what;
        std::string typed;
        bool granted;
        std::string shown; // floated on success, in the status line otherwise
        int coins = 0, shuffle = 0, collect = 0;
    };
    const Case cases[] = {
        {"typed in lower case with blanks around", "  welcome \t", true,
         "Redeemed: Coins x100, Shuffle x2", 100, 2, 0},
        {"the same code again", "WELCOME", false, "You have already redeemed this gift code."},
        {"one item by its type", "force", true, "Redeemed: Collect x3", 0, 0, 3},
        {"unknown", "NOPE", false, "This gift code does not exist."},
        {"expired", "LATE", false, "This gift code has expired."},
        {"used up by another player", "ONCE", false, "This gift code has been fully claimed."},
        {"longer than the field takes: cut to its limit", std::string(80, 'W'), false,
         "This gift code does not exist."},
        {"a reward the game does not know", "NOTHING", false, "Reward configuration is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredProgress before = d.Stored();
        screen.Type(c.typed);
        ASSERT_TRUE(screen.Claim());
        EXPECT_TRUE(screen.Busy());
        EXPECT_FALSE(screen.Claim()) << "the claim button rests while the server answers";
        ASSERT_TRUE(screen.WaitForAnswer());
        const StoredProgress after = d.Stored();
        EXPECT_EQ(after.coins - before.coins, c.coins);
        EXPECT_EQ(after.shuffle - before.shuffle, c.shuffle);
        EXPECT_EQ(after.collect - before.collect, c.collect);
        EXPECT_EQ(screen.Open(), !c.granted) << "success closes the screen, a refusal keeps it";
        EXPECT_EQ(c.granted ? screen.Floated() : screen.Status(), c.shown);
        d.Do([] { GiftCodeView::CloseView(); });
    }
    EXPECT_EQ(Uses("WELCOME"), 1);
    d.Do([&] {
        EXPECT_EQ(CoinsManager::Instance()->collectedCoins, d.Stored().coins)
            << "the balance on screen is the stored one";
    });

    // Only blanks: the screen says so and sends nothing; Return claims like the button.
    screen.Type("   ");
    d.Do([] { host::Input::PressKey(host::Key::Return); });
    d.engine.Step(1 / 60.f);
    EXPECT_FALSE(screen.Busy()) << "nothing was sent";
    EXPECT_EQ(screen.Floated(), "Please enter a gift code.");
    d.Do([] {
        host::Input::ReleaseKey(host::Key::Return);
        GiftCodeView::CloseView();
    });
    AddCode({"KEYS", R"([{"itemType":1,"count":1},{"item_type":7,"count":1},5])"});
    const StoredProgress before = d.Stored();
    screen.Type("keys");
    d.Do([] { host::Input::PressKey(host::Key::Return); });
    d.engine.Step(1 / 60.f);
    ASSERT_TRUE(screen.WaitForAnswer());
    EXPECT_EQ(d.Stored().shuffle, before.shuffle + 1);
    EXPECT_FALSE(screen.Open());
}

TEST_F(GiftCodeIntegration, OneCodeClaimedByManyDevicesAtOnceIsGrantedOnce) {
    constexpr int Devices = 6;
    AddCode({"RUSH", R"({"coins":250})"});                    // once per player
    AddCode({"FIRST", R"({"coins":40})", "--max-uses", "1"}); // once over all players
    struct Player {
        std::unique_ptr<Device> device;
        int coinsBefore = 0;
    };
    // The first three devices belong to one account; the others are players of their own.
    const char* accounts[Devices] = {"Ada", "Ada", "Ada", "Bo", "Cy", "Di"};
    std::vector<Player> players;
    for (int i = 0; i < Devices; ++i) {
        const std::string name = "device" + std::to_string(i);
        if (i == 1 || i == 2) CopyAccounts(Data("device0"), Data(name));
        players.push_back({std::make_unique<Device>(Data(name), Settings())});
        ASSERT_TRUE(players[i].device->Start(accounts[i]).signedIn) << i;
    }

    auto claimEverywhere = [&](const std::string& code) {
        for (Player& p : players) {
            p.coinsBefore = p.device->Stored().coins;
            Screen{*p.device}.Type(code);
        }
        // Every claim goes out before any answer is read.
        for (Player& p : players)
            ASSERT_TRUE(Screen{*p.device}.Claim());
        auto busy = [&] {
            for (Player& p : players)
                if (Screen{*p.device}.Busy()) return true;
            return false;
        };
        for (int round = 0; round < 20000 && busy(); ++round)
            for (Player& p : players)
                p.device->engine.Step(1 / 60.f);
        ASSERT_FALSE(busy());
    };
    auto granted = [&](int from, int to, int coins) {
        int count = 0;
        for (int i = from; i < to; ++i) {
            const int gained = players[i].device->Stored().coins - players[i].coinsBefore;
            EXPECT_TRUE(gained == 0 || gained == coins) << i;
            count += gained == coins;
        }
        return count;
    };

    claimEverywhere("rush");
    EXPECT_EQ(granted(0, 3, 250), 1) << "one account on three devices";
    EXPECT_EQ(granted(3, Devices, 250), Devices - 3) << "each other player once";
    for (int i = 0; i < 3; ++i) {
        if (Screen{*players[i].device}.Open()) {
            EXPECT_EQ(Screen{*players[i].device}.Status(),
                      "You have already redeemed this gift code.");
        }
    }
    EXPECT_EQ(Uses("RUSH"), Devices - 2);

    claimEverywhere("first");
    EXPECT_EQ(granted(0, Devices, 40), 1) << "a code of one use, over every player";
    EXPECT_EQ(Uses("FIRST"), 1);
}
