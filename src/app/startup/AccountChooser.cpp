/*
 * Shows the account picker as a layer of its own and hands back one answer for it. Opening builds
 * the layer from a list of accounts, and a row, the Add button or Cancel then leads through Pick,
 * PickName or Cancel to Answer, which takes the layer down and calls onAnswer. The layer itself is
 * the open state: without an active one, the three choices do nothing.
 */
#include "app/startup/AccountChooser.h"

#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/builder/Ui.h"

namespace tangle::startup {

namespace {

using host::ui::Placement;
using host::ui::Ui;
using ChooserSlot = host::InstanceSlot<AccountChooser>;

constexpr host::Color Scrim{0.03f, 0.04f, 0.08f, 0.85f};
constexpr host::Color Card{0.97f, 0.98f, 0.99f, 1};
constexpr host::Color Ink{0.13f, 0.13f, 0.14f, 1};
constexpr host::Color Muted{0.37f, 0.39f, 0.41f, 1};
constexpr host::Color Row{0.91f, 0.93f, 0.96f, 1};
constexpr host::Color Accent{0.10f, 0.45f, 0.91f, 1};
constexpr float RowHeight = 100, RowGap = 14;

void RoundedFace(host::ui::Button* button) {
    if (auto* face = button->gameObject()->GetComponent<host::ui::Image>())
        face->sprite = host::ui::sprite::Rounded;
}

} // namespace

AccountChooser::AccountChooser() {
    MessageMethod("Open", &AccountChooser::OnOpenMessage);
}

AccountChooser* AccountChooser::Find(host::Engine& engine) {
    return ChooserSlot::In(engine);
}

AccountChooser& AccountChooser::Ensure(host::Engine& engine) {
    // A second call returns the chooser that is there, with its onAnswer and any open layer
    // untouched.
    if (AccountChooser* existing = Find(engine)) return *existing;
    auto* object = engine.CreateObject(ObjectName);
    engine.DontDestroyOnLoad(object);
    auto* chooser = object->AddComponent<AccountChooser>();
    ChooserSlot::Set(engine, chooser);
    return *chooser;
}

// Text that cannot be read as an account list still opens the chooser, with no rows, so the player
// can add a name or cancel and the sign-in gets its answer.
void AccountChooser::OnOpenMessage(const std::string& accountsJson) {
    auto read = Bus::ReadJson<LocalAccountsFile>(accountsJson);
    Open(read.value ? read.value->accounts : std::vector<LocalAccount>{});
}

void AccountChooser::Open(const std::vector<LocalAccount>& accounts) {
    accounts_ = accounts;
    if (accounts_.size() > MaxListed) accounts_.resize(MaxListed);
    Build();
}

bool AccountChooser::IsOpen() const {
    return layer_ && layer_->activeSelf();
}

void AccountChooser::Build() {
    // Opening again while a layer is up replaces it, so two sets of buttons never answer for one
    // chooser.
    if (layer_) engine().Destroy(layer_.get());
    Ui::EnsureEventSystem();
    auto canvas = Ui::Canvas("AccountChooserLayer", SortingOrder);
    canvas.object()->transform()->SetParent(transform());
    layer_ = canvas.object();
    Ui::Panel(canvas, "Scrim", Placement::Fill(), Scrim);
    float listHeight = float(accounts_.size()) * (RowHeight + RowGap);
    // The 430 is the room around the list: 170 above it for the titles and 260 below for the name
    // field and Cancel. Two accounts give 2 * 114 + 430 = 658.
    float height = 430 + listHeight;
    auto card =
        Ui::Panel(canvas, "Card", Placement::At({0.5f, 0.5f}, {800, height}), Card).Rounded();
    Ui::Label(card, "Title", Placement::At({0.5f, 1}, {720, 60}, {0, -60}), "Choose an account", 40,
              host::ui::TextAnchor::MiddleCenter, Ink)
        .Bold();
    Ui::Label(card, "Subtitle", Placement::At({0.5f, 1}, {720, 40}, {0, -112}),
              "to continue to Tangle", 24, host::ui::TextAnchor::MiddleCenter, Muted);
    // The button handlers hold a Ref and test it before use, so a press that comes after the
    // chooser is gone does nothing.
    host::Ref<AccountChooser> self(this);
    // Offsets count down from the card's top edge to a row's centre: the first row sits at -220,
    // the second at -334.
    float y = -170 - RowHeight / 2;
    for (size_t i = 0; i < accounts_.size(); ++i) {
        auto button = Ui::Button(
            card, "Account_" + std::to_string(i),
            Placement::At({0.5f, 1}, {700, RowHeight}, {0, y}), accounts_[i].name,
            [self, i] {
                if (self) self->Pick(i);
            },
            Row, 30);
        RoundedFace(button);
        if (auto* label = button.object()->transform()->Find("Text"))
            label->gameObject()->GetComponent<host::ui::Text>()->color = Ink;
        y -= RowHeight + RowGap;
    }
    auto field =
        Ui::InputField(card, "NewAccountName", Placement::At({0.5f, 0}, {470, 84}, {-115, 190}),
                       "Add an account: type a name", 26);
    field->characterLimit = int(LocalAccounts::MaxNameLength);
    nameField_ = field.get();
    auto add = Ui::Button(
        card, "AddAccountButton", Placement::At({0.5f, 0}, {210, 84}, {245, 190}), "Add",
        [self] {
            if (self && self->nameField_) self->PickName(self->nameField_->text());
        },
        Accent, 28);
    RoundedFace(add);
    auto cancel = Ui::Button(
        card, "CancelButton", Placement::At({0.5f, 0}, {300, 84}, {0, 70}), "Cancel",
        [self] {
            if (self) self->Cancel();
        },
        Muted, 28);
    RoundedFace(cancel);
}

void AccountChooser::Pick(size_t index) {
    if (!IsOpen() || index >= accounts_.size()) return;
    Answer({false, accounts_[index].name});
}

void AccountChooser::PickName(const std::string& name) {
    // The cleaned name serves just for the test that something is left of it; the name goes out as
    // it was typed.
    if (!IsOpen() || LocalAccounts::CleanName(name).empty()) return;
    Answer({false, name});
}

void AccountChooser::Cancel() {
    if (!IsOpen()) return;
    Answer({true, ""});
}

void AccountChooser::Answer(ChooserAnswer answer) {
    // The layer goes before onAnswer runs, so IsOpen is already false inside the handler: a second
    // press cannot answer twice, and the handler may open the chooser again.
    if (layer_) engine().Destroy(layer_.get());
    layer_.Reset();
    nameField_.Reset();
    if (onAnswer) onAnswer(answer);
}

} // namespace tangle::startup
