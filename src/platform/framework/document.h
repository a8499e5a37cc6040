// Base of the program's documents: the path it was loaded from or saved to, its title, the
// modified flag and the question asked before a modified document is closed.
#pragma once

#include <QObject>
#include <QString>

namespace mirabel {

enum class SaveAnswer { Save, Discard, Cancel };

class CDocument : public QObject {
    Q_OBJECT
public:
    explicit CDocument(QObject* parent = nullptr);
    ~CDocument() override;

    const QString& path() const { return path_; }
    // The title shown in the child frame and its tab: the file name, or "<base>N" when new.
    const QString& title() const { return title_; }
    bool IsModified() const { return modified_; }

    void SetPath(const QString& path);
    void SetTitle(const QString& title);
    void SetModifiedFlag(bool modified = true);

    // New and open: the template calls one of these after creating the document.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    // Writes the document to path; true on success.
    virtual bool OnSaveDocument(const QString& path);
    // Save to the current path, or ask for one when the document has none.
    virtual bool DoFileSave();

    // Asks whether to save a modified document before it closes; true when closing may go on.
    bool SaveModified();

    // How SaveModified asks its question; the shell installs a message box, tests a script.
    using AskSave = SaveAnswer (*)(const QString& title);
    static void SetAskSave(AskSave ask);

signals:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);

private:
    QString path_;
    QString title_;
    bool modified_ = false;
};

}  // namespace mirabel
