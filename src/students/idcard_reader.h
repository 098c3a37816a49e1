#pragma once
// Reads a second-generation ID card through the reader maker's library (libtermb.so,
// loaded when needed, so the program runs on workstations without a reader). The
// library leaves the card text in "wz.txt" in the working folder; the reader runs it
// with the home folder as working folder and parses that file. The student editor and
// the fee window both use it.

#include <QByteArray>
#include <QString>

#include "app/result.h"
#include "students/student_record.h"

namespace qv::students {

// Cuts the text of "wz.txt" (UTF-16LE, up to the first zero character) into the card's
// fixed fields. The fields are returned as they stand, blanks included: each window
// trims what it needs. Empty or short text is a failure with a message for the operator.
Result<IdCard> parseCardText(const QByteArray &utf16le);

// Reads and parses a card file. The library writes a few hundred bytes; a file much
// larger than a card's text is not read (its size is refused with a message).
Result<IdCard> readCardFile(const QString &path);

class IdCardReader {
public:
    // The port the reader answers on.
    static constexpr int kPort = 1001;
    static const QString &cardFileName();    // "wz.txt"
    static const QString &openFailedText();  // "打开设备失败"

    // librarySetting: the setting idcard_library; a relative path means the home folder.
    IdCardReader(const QString &librarySetting, QString homeDir);

    static QString resolveLibrary(const QString &librarySetting, const QString &homeDir);
    const QString &libraryPath() const { return library_; }

    // Opens the port, reads the card, closes the port and parses what the library
    // wrote. A reader that cannot be opened gives "打开设备失败"; a missing, empty or
    // short card file its own message. An earlier reading's file is removed first, so
    // it is never taken for this card.
    Result<IdCard> read() const;

private:
    QString library_;
    QString home_;
};

}  // namespace qv::students
