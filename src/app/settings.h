#pragma once
// TGlobal: the workstation's settings, one INI file beside the program named after
// it. Values are read from section "judge" and written back to "Judge" (section
// names compare without case), all values are text.

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

class TGlobal {
public:
    // The nineteen keys of the settings file, in the order they are written.
    static const QStringList &legacyKeys();
    // Keys added for the two database backends and the devices.
    static const QStringList &extraKeys();
    static QString defaultValue(const QString &key);

    explicit TGlobal(QString iniPath);
    ~TGlobal();  // writes the file back, unless told otherwise below
    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    // INI path for a program: its folder + base name without the extension + ".ini".
    static QString iniPathFor(const QString &programPath, const QString &homeDir = {});

    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    bool save() const;  // writes every key; false when the file cannot be written
    // A tool whose values are for one run only (the set-up tool's command-line options)
    // leaves the file as it found it unless it saves on purpose.
    void setSaveOnExit(bool save) { saveOnExit_ = save; }
    const QString &path() const { return path_; }

    // Convenience accessors for the keys read most often.
    QString str(const char *key) const { return value(QString::fromLatin1(key)); }

private:
    void load();

    QString path_;
    QMap<QString, QString> values_;
    QStringList foreignLines_;  // lines of other sections, kept as they were
    bool saveOnExit_ = true;
};

}  // namespace qv
