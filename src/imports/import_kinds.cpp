#include "imports/import_kinds.h"

#include "exams/hours_import.h"
#include "exams/result_import.h"
#include "printing/export/import_samples.h"
#include "students/student_import.h"
#include "training/licence_class_import.h"
#include "vehicles/vehicle_import.h"

namespace qv::imports {

const sheets::SheetImport &sheetImport(ImportKind kind) {
    switch (kind) {
        case ImportKind::Vehicles:
            return vehicles::vehicleImport();
        case ImportKind::ExamResults:
            return exams::examResultImport();
        case ImportKind::Students:
            return students::studentImport();
        case ImportKind::TrainingHours:
            return exams::hoursImport();
        case ImportKind::LicenceClasses:
            break;
    }
    return training::licenceClassImport();
}

const sheets::ImportLayout &importLayout(ImportKind kind) {
    return sheetImport(kind).layout;
}

sheets::ImportReport importSheet(ImportKind kind, const Db &db, const sheets::Sheet &sheet,
                                 const sheets::ImportScope &scope) {
    return sheets::importSheet(sheetImport(kind), db, sheet, scope);
}

QString importMessage(ImportKind kind, const sheets::ImportReport &report) {
    return sheets::importMessage(sheetImport(kind), report);
}

Status writeImportSample(ImportKind kind, const QString &path) {
    return sheets::writeImportSample(sheetImport(kind), path);
}

}  // namespace qv::imports
