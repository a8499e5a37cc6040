/*
 * Keeps handlers and QActions in two separate hashes keyed by command id, so either may be set up
 * first. A triggered action goes through Execute, which consults the rule again, runs the handler
 * and then refreshes the actions. Update is where a rule's answer reaches an action.
 */
#include "platform/framework/command_table.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <new>

#include "platform/framework/message_box.h"

namespace mirabel {

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

CommandTable::~CommandTable() {
    // Actions are children of this object and go with it.
}

void CommandTable::Register(int id, CommandHandler handler, UpdateRule rule) {
    entries_.insert(id, Entry{std::move(handler), std::move(rule)});
    // The action may already exist, disabled for want of a handler.
    Update(id);
    emit handlersChanged();
}

void CommandTable::Unregister(int id) {
    if (entries_.remove(id) > 0) emit handlersChanged();
}

bool CommandTable::HasHandler(int id) const {
    auto it = entries_.constFind(id);
    return it != entries_.constEnd() && it->handler;
}

QAction* CommandTable::Action(int id) {
    auto it = actions_.constFind(id);
    if (it != actions_.constEnd()) return *it;
    auto* action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    // Stored before Update, which finds the action through this hash.
    actions_.insert(id, action);
    Update(id);
    return action;
}

void CommandTable::SetPrompt(int id, const QString& prompt) {
    const PromptParts parts = SplitPrompt(prompt);
    QAction* action = Action(id);
    action->setStatusTip(parts.status);
    action->setWhatsThis(parts.status);
    if (!parts.tooltip.isEmpty()) action->setToolTip(parts.tooltip);
}

void CommandTable::Execute(int id) {
    auto it = entries_.constFind(id);
    if (it == entries_.constEnd() || !it->handler) return;
    // The rule is asked afresh, since the action's enabled state dates from the last update and
    // Execute can also be called directly.
    if (it->rule) {
        CommandUi ui;
        it->rule(ui);
        if (!ui.enabled()) return;
    }
    // Copy: the handler may re-register or unregister itself.
    CommandHandler handler = it->handler;
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // The command ends where memory ran out; the program and the other documents go on.
        AppMessageBox(QString::fromLatin1(kOutOfMemoryText), QStringLiteral("Error"),
                      MessageIcon::Error);
        // commandExecuted is not emitted here, but the handler may have changed state before it
        // failed.
        UpdateAll();
        return;
    }
    emit commandExecuted(id);
    UpdateAll();
}

void CommandTable::UpdateAll() {
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) Update(it.key());
}

void CommandTable::UpdateSoon() {
    if (updatePending_) return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a request made by a rule during the pass queues another one.
        updatePending_ = false;
        UpdateAll();
    });
}

void CommandTable::Update(int id) {
    QAction* action = actions_.value(id, nullptr);
    if (!action) return;
    auto it = entries_.constFind(id);
    if (it == entries_.constEnd() || !it->handler) {
        action->setEnabled(false);
        return;
    }
    // Starts out enabled, so a rule that never calls Enable leaves the command available.
    CommandUi ui;
    if (it->rule) it->rule(ui);
    action->setEnabled(ui.enabled());
    if (ui.checked()) {
        action->setCheckable(true);
        action->setChecked(*ui.checked());
    }
    if (ui.text()) action->setText(*ui.text());
}

void CommandTable::WatchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, &CommandTable::UpdateAll);
}

// Only the first newline splits: "Open a file\nOpen" has it at 11, giving status "Open a file" and
// tooltip "Open".
PromptParts SplitPrompt(const QString& prompt) {
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    if (nl < 0) return {prompt, QString()};
    return {prompt.left(nl), prompt.mid(nl + 1)};
}

}  // namespace mirabel
