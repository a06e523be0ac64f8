/*
 * Drives the snack message service through showing, replacing, hiding and pressing the action, and
 * checks what it reports through its getters and its two signals. The service holds one message at
 * a time, so a new one takes over the text, the action and the timer together. Messages of 30 ms
 * are expected to end within a 2 s wait, while those of 10 s are meant to outlast their test.
 */
#include "components/snack_message_service.h"
#include "support/eventually.h"
#include "support/qt_printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;
using mirelo::test::staysFor;

namespace {

struct ShownMessage {
    QString text;
    std::chrono::milliseconds duration;

    bool operator==(const ShownMessage&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ShownMessage`. A failed comparison then prints `"text" 30 ms` for each message.
void PrintTo(const ShownMessage& message, std::ostream* out) {
    *out << '"' << message.text.toStdString() << "\" " << message.duration.count() << " ms";
}

// Every message `snacks` announces from now on, in order.
class ShownRecorder {
public:
    // The lambda captures `this`, so the recorder has to stay where it was built for as long as
    // the connection lives.
    explicit ShownRecorder(SnackMessageService& snacks) {
        QObject::connect(&snacks, &SnackMessageService::shown, &_context,
                         [this](const QString& text, std::chrono::milliseconds duration) {
                             messages.push_back({text, duration});
                         });
    }

    std::vector<ShownMessage> messages;

private:
    // Receiver of the connection, which ends when this object is destroyed. It is declared after
    // `messages` and so destroyed first, before the vector the lambda writes to.
    QObject _context;
};

bool hiddenWithin(const SnackMessageService& snacks, std::chrono::milliseconds patience) {
    return eventually([&] { return !snacks.visible(); }, patience);
}

} // namespace

TEST(SnackMessageService, ShowsEachMessageForItsDuration) {
    SnackMessageService snacks(nullptr);
    ShownRecorder shown(snacks);
    QSignalSpy changes(&snacks, &SnackMessageService::messageChanged);

    snacks.show("Ajouté aux favoris", 30ms);
    EXPECT_TRUE(snacks.visible());
    EXPECT_EQ(snacks.text(), "Ajouté aux favoris");
    EXPECT_EQ(snacks.actionLabel(), "");
    EXPECT_EQ(changes.count(), 1);

    ASSERT_TRUE(hiddenWithin(snacks, 2s));
    // One change for showing and one for hiding; the text itself outlives the hiding.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(snacks.text(), "Ajouté aux favoris") << "the bar fades out with its own words";

    // No duration is given here, so the recorded 4000 ms is the service's default.
    snacks.show("Configuration OAuth enregistrée.");
    EXPECT_EQ(shown.messages, (std::vector<ShownMessage>{
                                  {"Ajouté aux favoris", 30ms},
                                  {"Configuration OAuth enregistrée.", 4000ms},
                              }));
    snacks.hideCurrent();
}

// The old message's timer must not close the message that replaced it, and a repeated text is
// still a new message for the bar.
TEST(SnackMessageService, NewMessageReplacesTheCurrentOneAndItsTimer) {
    SnackMessageService snacks(nullptr);
    snacks.show("Retiré des favoris", 30ms);
    const int firstSerial = snacks.serial();

    snacks.show("Ajouté aux favoris", 10s);
    // The first message would have ended after 30 ms, so a timer left over from it would hide the
    // second one well inside these 150 ms.
    EXPECT_TRUE(staysFor([&] { return snacks.visible(); }, 150ms));
    EXPECT_EQ(snacks.text(), "Ajouté aux favoris");

    // Created only now, so that it counts the repeated message alone.
    QSignalSpy changes(&snacks, &SnackMessageService::messageChanged);
    snacks.show("Ajouté aux favoris", 30ms);
    EXPECT_EQ(changes.count(), 1);
    // Two messages were shown since `firstSerial` was read, and the serial moves by one for each,
    // even when the text is the same.
    EXPECT_EQ(snacks.serial(), firstSerial + 2);
    EXPECT_TRUE(hiddenWithin(snacks, 2s)) << "the repeated message keeps only its own timer";
}

TEST(SnackMessageService, HideCurrentStopsTheMessageAndItsTimer) {
    SnackMessageService snacks(nullptr);
    QSignalSpy changes(&snacks, &SnackMessageService::messageChanged);
    snacks.hideCurrent();
    EXPECT_EQ(changes.count(), 0) << "nothing to hide";

    snacks.show("Reprise confirmée à 0:12", 30ms);
    snacks.hideCurrent();
    EXPECT_FALSE(snacks.visible());
    snacks.hideCurrent();
    // Showing and the first hide make two changes; hiding again when nothing is visible adds none.
    EXPECT_EQ(changes.count(), 2);

    EXPECT_TRUE(staysFor([&] { return changes.count() == 2; }, 100ms))
        << "the stopped timer does not fire";
}

TEST(SnackMessageService, ActionRunsOnlyWhileOfferedAndAtMostOnce) {
    struct Case {
        const char* name;
        std::function<void(SnackMessageService&)> beforePress;
        int expectedRuns;
    };
    // Each case changes the state between offering the action and pressing it. Only an action
    // still on screen may run.
    const Case cases[] = {
        {"pressed while shown", [](SnackMessageService&) {}, 1},
        {"after hideCurrent", [](SnackMessageService& s) { s.hideCurrent(); }, 0},
        {"after a plain message replaced it",
         [](SnackMessageService& s) { s.show("Ajouté aux favoris", 10s); }, 0},
        {"after its duration", [](SnackMessageService& s) { ASSERT_TRUE(hiddenWithin(s, 2s)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnackMessageService snacks(nullptr);
        int runs = 0;
        // The case that expects a run gets 10 s so that it cannot expire before the press; the
        // others get 30 ms, which lets the last case wait for the end.
        snacks.showWithAction(
            "Chaîne A ne sera plus proposée.", "ANNULER", [&] { ++runs; },
            c.expectedRuns == 1 ? 10s : 30ms);
        EXPECT_EQ(snacks.actionLabel(), "ANNULER");
        c.beforePress(snacks);

        // The second press must find no action left, so `runs` stays at 1 at most.
        snacks.triggerAction();
        snacks.triggerAction();
        EXPECT_EQ(runs, c.expectedRuns);
        if (c.expectedRuns == 1) {
            EXPECT_FALSE(snacks.visible()) << "the message closes once its action ran";
        }
        snacks.hideCurrent();
    }
}

// An action that answers with a message of its own keeps that message on screen.
TEST(SnackMessageService, MessageShownByTheActionStaysUp) {
    SnackMessageService snacks(nullptr);
    // The action calls `show` from inside `triggerAction`, so closing the pressed message must not
    // also close the one the action has just put up.
    snacks.showWithAction(
        "Chaîne A ne sera plus proposée.", "ANNULER",
        [&] { snacks.show("Chaîne A de nouveau proposée.", 10s); }, 10s);

    snacks.triggerAction();
    EXPECT_TRUE(snacks.visible());
    EXPECT_EQ(snacks.text(), "Chaîne A de nouveau proposée.");
    EXPECT_EQ(snacks.actionLabel(), "");
    snacks.triggerAction();
    EXPECT_TRUE(snacks.visible()) << "a plain message has no action to press";
    snacks.hideCurrent();
}
