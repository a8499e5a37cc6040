// The command table: every menu item, toolbar button and accelerator is a QAction bound to a
// numeric command id. A feature registers a handler and, optionally, an update rule that enables,
// checks or re-labels the command. Update rules run before a menu opens and after every command.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace mirabel {

// What an update rule may change about its command; untouched fields keep the action as it is.
class CommandUi {
public:
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(bool on = true) { checked_ = on; }
    void SetText(const QString& text) { text_ = text; }

    bool enabled() const { return enabled_; }
    const std::optional<bool>& checked() const { return checked_; }
    const std::optional<QString>& text() const { return text_; }

private:
    bool enabled_ = true;
    std::optional<bool> checked_;
    std::optional<QString> text_;
};

using CommandHandler = std::function<void()>;

// Shown when a command runs out of memory: the command ends there, the program goes on.
inline constexpr const char* kOutOfMemoryText = "Out of memory!";
using UpdateRule = std::function<void(CommandUi&)>;

class CommandTable : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent = nullptr);
    ~CommandTable() override;

    // Registering again replaces the earlier handler and rule.
    void Register(int id, CommandHandler handler, UpdateRule rule = {});
    void Unregister(int id);
    bool HasHandler(int id) const;

    // The one action of a command, created on first use. Its data() holds the id.
    QAction* Action(int id);
    // Text of the command's string: the part before "\n" is the status-bar prompt, the part
    // after it the tooltip.
    void SetPrompt(int id, const QString& prompt);

    // Runs the command's handler (when it has one and is enabled), then every update rule.
    void Execute(int id);
    void UpdateAll();
    // Runs every update rule once control returns to the event loop; several calls before then
    // cost one pass.
    void UpdateSoon();
    void Update(int id);
    // Runs the update rules of the menu's items just before it shows.
    void WatchMenu(QMenu* menu);

signals:
    void handlersChanged();
    void commandExecuted(int id);

private:
    struct Entry {
        CommandHandler handler;
        UpdateRule rule;
    };
    QHash<int, Entry> entries_;
    QHash<int, QAction*> actions_;
    bool updatePending_ = false;
};

// Splits a command string into its status-bar prompt and its tooltip.
struct PromptParts {
    QString status;
    QString tooltip;
};
PromptParts SplitPrompt(const QString& prompt);

}  // namespace mirabel
