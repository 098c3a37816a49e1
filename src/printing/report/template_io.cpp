#include "printing/report/template_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <utility>
#include <vector>

namespace qv::report {

namespace {

struct Token {
    QString key;
    QString value;
    bool hasValue = false;
};

// Splits one line into words and key=value pairs; false on an unterminated quote.
bool tokenize(const QString &line, std::vector<Token> &out, QString &error) {
    int i = 0;
    const int n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace()) ++i;
        if (i >= n) break;
        Token t;
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('=')) t.key += line[i++];
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            t.hasValue = true;
            if (i < n && line[i] == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line[i++];
                    if (c == QLatin1Char('"')) {
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\\') && i < n) {
                        const QChar e = line[i++];
                        t.value += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e;
                    } else {
                        t.value += c;
                    }
                }
                if (!closed) {
                    error = QStringLiteral("引号没有结束");
                    return false;
                }
                if (i < n && !line[i].isSpace()) {
                    error = QStringLiteral("引号后缺少空格");
                    return false;
                }
            } else {
                while (i < n && !line[i].isSpace()) t.value += line[i++];
            }
        }
        if (t.key.isEmpty()) {
            error = QStringLiteral("缺少名称");
            return false;
        }
        out.push_back(std::move(t));
    }
    return true;
}

const std::pair<const char *, BandKind> kBandNames[] = {
    {"title", BandKind::ReportTitle},       {"pageheader", BandKind::PageHeader},
    {"groupheader", BandKind::GroupHeader}, {"master", BandKind::MasterData},
    {"detail", BandKind::DetailData},       {"masterfooter", BandKind::MasterFooter},
    {"groupfooter", BandKind::GroupFooter}, {"summary", BandKind::Summary},
    {"pagefooter", BandKind::PageFooter},
};

const std::pair<const char *, ItemKind> kItemNames[] = {
    {"text", ItemKind::Text}, {"field", ItemKind::Field}, {"expr", ItemKind::Expression},
    {"line", ItemKind::Line}, {"box", ItemKind::Box},     {"image", ItemKind::Image},
};

const std::pair<const char *, PaperSize> kPaperNames[] = {
    {"A4", PaperSize::A4}, {"A5", PaperSize::A5},         {"B5", PaperSize::B5},
    {"A3", PaperSize::A3}, {"custom", PaperSize::Custom},
};

template <typename E, std::size_t N>
std::optional<E> lookup(const std::pair<const char *, E> (&table)[N], const QString &word) {
    for (const auto &[name, value] : table)
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

template <typename E, std::size_t N>
QString nameOf(const std::pair<const char *, E> (&table)[N], E value) {
    for (const auto &[name, v] : table)
        if (v == value) return QLatin1String(name);
    return {};
}

QString number(double v) {
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString quoted(const QString &v) {
    QString out = QStringLiteral("\"");
    for (const QChar c : v) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
            continue;
        }
        out += c;
    }
    return out + QLatin1Char('"');
}

// A value written bare when it can be read back bare, quoted otherwise.
QString value(const QString &v) {
    if (v.isEmpty()) return QStringLiteral("\"\"");
    for (const QChar c : v)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char('\\'))
            return quoted(v);
    return v;
}

QString bordersText(unsigned b) {
    if (b == border::All) return QStringLiteral("all");
    QStringList parts;
    if (b & border::Left) parts << QStringLiteral("left");
    if (b & border::Top) parts << QStringLiteral("top");
    if (b & border::Right) parts << QStringLiteral("right");
    if (b & border::Bottom) parts << QStringLiteral("bottom");
    return parts.join(QLatin1Char(','));
}

class Parser {
public:
    Result<ReportTemplate> run(const QString &text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        bool header = false;
        for (int i = 0; i < lines.size(); ++i) {
            lineNo_ = i + 1;
            const QString line = lines[i].trimmed();
            if (!header && line.startsWith(QLatin1Char('#'))) t_.comments << line.mid(1).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            std::vector<Token> tokens;
            QString error;
            if (!tokenize(line, tokens, error)) return fail(error);
            const Token &first = tokens.front();
            if (first.hasValue) return fail(QStringLiteral("行首应为关键字"));
            if (!header) {
                if (first.key != QLatin1String("qvreport"))
                    return fail(QStringLiteral("不是报表模板文件（缺少 qvreport 行）"));
                if (tokens.size() != 2 || tokens[1].key != QLatin1String("1"))
                    return fail(QStringLiteral("不支持的模板版本"));
                header = true;
                continue;
            }
            Status s;
            if (first.key == QLatin1String("page"))
                s = page(tokens);
            else if (first.key == QLatin1String("font"))
                s = font(tokens);
            else if (first.key == QLatin1String("band"))
                s = band(tokens);
            else if (auto kind = lookup(kItemNames, first.key))
                s = item(*kind, tokens);
            else
                s = Status::failure(QStringLiteral("未知的关键字 ") + first.key);
            if (!s) return fail(s.message);
        }
        if (!header) return fail(QStringLiteral("不是报表模板文件（缺少 qvreport 行）"));
        lineNo_ = 0;
        if (auto s = validate(); !s) return s;
        return t_;
    }

private:
    Status fail(const QString &message) const {
        if (lineNo_ == 0) return Status::failure(QStringLiteral("报表模板有误：") + message);
        return Status::failure(QStringLiteral("报表模板第%1行有误：%2").arg(lineNo_).arg(message));
    }

    static Status bad(const Token &t) {
        return Status::failure(QStringLiteral("%1 的值不对：%2").arg(t.key, t.value));
    }

    static bool toNumber(const Token &t, double &out) {
        bool ok = false;
        out = t.value.toDouble(&ok);
        return ok && t.hasValue;
    }

    static bool flag(const Token &t, bool &out) {
        if (!t.hasValue || t.value == QLatin1String("1") || t.value == QLatin1String("true")) {
            out = true;
            return true;
        }
        if (t.value == QLatin1String("0") || t.value == QLatin1String("false")) {
            out = false;
            return true;
        }
        return false;
    }

    Status page(const std::vector<Token> &tokens) {
        PageSetup &p = t_.page;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            double v = 0;
            if (t.key == QLatin1String("size")) {
                auto s = lookup(kPaperNames, t.value);
                if (!s) return bad(t);
                p.size = *s;
            } else if (t.key == QLatin1String("orientation")) {
                if (t.value == QLatin1String("landscape"))
                    p.landscape = true;
                else if (t.value == QLatin1String("portrait"))
                    p.landscape = false;
                else
                    return bad(t);
            } else if (t.key == QLatin1String("width") && toNumber(t, v) && v > 0) {
                p.customMm.setWidth(v);
            } else if (t.key == QLatin1String("height") && toNumber(t, v) && v > 0) {
                p.customMm.setHeight(v);
            } else if (t.key == QLatin1String("margins")) {
                const QStringList parts = t.value.split(QLatin1Char(','));
                if (parts.size() != 4) return bad(t);
                double m[4];
                for (int k = 0; k < 4; ++k) {
                    bool ok = false;
                    m[k] = parts[k].toDouble(&ok);
                    if (!ok || m[k] < 0) return bad(t);
                }
                p.marginsMm = QMarginsF(m[0], m[1], m[2], m[3]);
            } else if (t.key == QLatin1String("columns") && toNumber(t, v) && v >= 1 && v <= 8) {
                p.columns = int(v);
            } else if (t.key == QLatin1String("gap") && toNumber(t, v) && v >= 0) {
                p.columnGapMm = v;
            } else {
                return bad(t);
            }
        }
        if (p.size == PaperSize::Custom && (p.customMm.width() <= 0 || p.customMm.height() <= 0))
            return Status::failure(QStringLiteral("自定义纸张需要 width 和 height"));
        return Status::success();
    }

    // Font attributes shared by the "font" line and items; false when t is not one.
    static bool fontAttribute(const Token &t, FontStyle &f, Status &s) {
        double v = 0;
        if (t.key == QLatin1String("family") || t.key == QLatin1String("font")) {
            if (t.value.trimmed().isEmpty()) s = bad(t);
            f.family = t.value;
        } else if (t.key == QLatin1String("size")) {
            if (!toNumber(t, v) || v < 1 || v > 200) s = bad(t);
            f.sizePt = v;
        } else if (t.key == QLatin1String("bold")) {
            if (!flag(t, f.bold)) s = bad(t);
        } else if (t.key == QLatin1String("italic")) {
            if (!flag(t, f.italic)) s = bad(t);
        } else if (t.key == QLatin1String("underline")) {
            if (!flag(t, f.underline)) s = bad(t);
        } else {
            return false;
        }
        return true;
    }

    Status font(const std::vector<Token> &tokens) {
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            Status s;
            if (tokens[i].key == QLatin1String("font")) return bad(tokens[i]);
            if (!fontAttribute(tokens[i], t_.font, s)) return bad(tokens[i]);
            if (!s) return s;
        }
        return Status::success();
    }

    Status band(const std::vector<Token> &tokens) {
        if (tokens.size() < 2 || tokens[1].hasValue)
            return Status::failure(QStringLiteral("band 后应为区域类型"));
        auto kind = lookup(kBandNames, tokens[1].key);
        if (!kind) return Status::failure(QStringLiteral("未知的区域类型 ") + tokens[1].key);
        if (t_.band(*kind)) return Status::failure(QStringLiteral("区域重复：") + tokens[1].key);
        Band b;
        b.kind = *kind;
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            double v = 0;
            if (t.key == QLatin1String("height") && toNumber(t, v) && v >= 0)
                b.heightMm = v;
            else if (t.key == QLatin1String("table") && t.hasValue)
                b.table = t.value;
            else if (t.key == QLatin1String("masterkey") && t.hasValue)
                b.masterKey = t.value;
            else if (t.key == QLatin1String("detailkey") && t.hasValue)
                b.detailKey = t.value;
            else if (t.key == QLatin1String("group") && t.hasValue)
                b.groupBy = t.value;
            else if (t.key == QLatin1String("newpage") && flag(t, b.newPage))
                ;
            else
                return bad(t);
        }
        t_.bands.push_back(std::move(b));
        return Status::success();
    }

    Status item(ItemKind kind, const std::vector<Token> &tokens) {
        if (t_.bands.empty()) return Status::failure(QStringLiteral("项目前面缺少 band 行"));
        Item it;
        it.kind = kind;
        FontStyle f = t_.font;
        bool ownFont = false;
        double x = 0, y = 0, w = 0, h = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            double v = 0;
            Status s;
            if (t.key == QLatin1String("x") && toNumber(t, v)) {
                x = v;
            } else if (t.key == QLatin1String("y") && toNumber(t, v)) {
                y = v;
            } else if (t.key == QLatin1String("w") && toNumber(t, v)) {
                w = v;
            } else if (t.key == QLatin1String("h") && toNumber(t, v)) {
                h = v;
            } else if (t.key == QLatin1String("text") && t.hasValue &&
                       (kind == ItemKind::Text || kind == ItemKind::Expression)) {
                it.text = t.value;
            } else if (t.key == QLatin1String("field") && t.hasValue &&
                       (kind == ItemKind::Field || kind == ItemKind::Image)) {
                it.text = t.value;
            } else if (t.key == QLatin1String("name") && t.hasValue) {
                it.name = t.value;
            } else if (t.key == QLatin1String("format") && t.hasValue) {
                it.format = t.value;
            } else if (fontAttribute(t, f, s)) {
                if (!s) return s;
                ownFont = true;
            } else if (t.key == QLatin1String("align")) {
                if (t.value == QLatin1String("left"))
                    it.align = HAlign::Left;
                else if (t.value == QLatin1String("center"))
                    it.align = HAlign::Center;
                else if (t.value == QLatin1String("right"))
                    it.align = HAlign::Right;
                else
                    return bad(t);
            } else if (t.key == QLatin1String("valign")) {
                if (t.value == QLatin1String("top"))
                    it.valign = VAlign::Top;
                else if (t.value == QLatin1String("middle"))
                    it.valign = VAlign::Middle;
                else if (t.value == QLatin1String("bottom"))
                    it.valign = VAlign::Bottom;
                else
                    return bad(t);
            } else if (t.key == QLatin1String("border")) {
                unsigned b = 0;
                for (const QString &part : t.value.split(QLatin1Char(','))) {
                    if (part == QLatin1String("all"))
                        b |= border::All;
                    else if (part == QLatin1String("none"))
                        ;
                    else if (part == QLatin1String("left"))
                        b |= border::Left;
                    else if (part == QLatin1String("top"))
                        b |= border::Top;
                    else if (part == QLatin1String("right"))
                        b |= border::Right;
                    else if (part == QLatin1String("bottom"))
                        b |= border::Bottom;
                    else
                        return bad(t);
                }
                it.borders = b;
            } else if (t.key == QLatin1String("pen") && toNumber(t, v) && v >= 0 && v <= 5) {
                it.penMm = v;
            } else if (t.key == QLatin1String("wrap") && flag(t, it.wrap)) {
            } else if (t.key == QLatin1String("fit") && flag(t, it.fit)) {
            } else if (t.key == QLatin1String("color") && QColor::isValidColorName(t.value)) {
                it.color = QColor::fromString(t.value);
            } else {
                return bad(t);
            }
        }
        if (kind != ItemKind::Line && (w < 0 || h < 0))
            return Status::failure(QStringLiteral("宽度和高度不能为负"));
        if ((kind == ItemKind::Field || kind == ItemKind::Image) && it.text.isEmpty())
            return Status::failure(QStringLiteral("字段项目缺少 field"));
        it.rectMm = QRectF(x, y, w, h);
        if (ownFont) it.font = f;
        t_.bands.back().items.push_back(std::move(it));
        return Status::success();
    }

    Status validate() const {
        const Band *master = t_.band(BandKind::MasterData);
        for (const Band &b : t_.bands) {
            if ((b.kind == BandKind::MasterData || b.kind == BandKind::DetailData) &&
                b.table.isEmpty())
                return fail(QStringLiteral("数据区域缺少 table"));
            if (b.kind == BandKind::DetailData) {
                if (!master) return fail(QStringLiteral("明细区域需要主数据区域"));
                if (b.masterKey.isEmpty() || b.detailKey.isEmpty())
                    return fail(QStringLiteral("明细区域需要 masterkey 和 detailkey"));
            }
            if (b.kind == BandKind::GroupHeader && (b.groupBy.isEmpty() || !master))
                return fail(QStringLiteral("分组头需要 group 和主数据区域"));
            if (b.kind == BandKind::GroupFooter && !t_.band(BandKind::GroupHeader))
                return fail(QStringLiteral("分组脚需要分组头"));
        }
        return Status::success();
    }

    ReportTemplate t_;
    int lineNo_ = 0;
};

void writeFont(QString &out, const FontStyle &f, const FontStyle *base) {
    if (!base || f.family != base->family)
        out += (base ? QStringLiteral(" font=") : QStringLiteral(" family=")) + quoted(f.family);
    if (!base || f.sizePt != base->sizePt) out += QStringLiteral(" size=") + number(f.sizePt);
    if (f.bold && !(base && base->bold)) out += QStringLiteral(" bold");
    if (!f.bold && base && base->bold) out += QStringLiteral(" bold=0");
    if (f.italic && !(base && base->italic)) out += QStringLiteral(" italic");
    if (!f.italic && base && base->italic) out += QStringLiteral(" italic=0");
    if (f.underline && !(base && base->underline)) out += QStringLiteral(" underline");
    if (!f.underline && base && base->underline) out += QStringLiteral(" underline=0");
}

}  // namespace

Result<ReportTemplate> parseTemplate(const QString &text) {
    Parser p;
    return p.run(text);
}

QString writeTemplate(const ReportTemplate &t) {
    QString out;
    for (const QString &c : t.comments) out += QStringLiteral("# ") + c + QLatin1Char('\n');
    out += QStringLiteral("qvreport 1\n");
    const PageSetup &p = t.page;
    out += QStringLiteral("page size=") + nameOf(kPaperNames, p.size);
    if (p.size == PaperSize::Custom)
        out += QStringLiteral(" width=%1 height=%2")
                   .arg(number(p.customMm.width()), number(p.customMm.height()));
    out += QStringLiteral(" orientation=") +
           (p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    out += QStringLiteral(" margins=%1,%2,%3,%4")
               .arg(number(p.marginsMm.left()), number(p.marginsMm.top()),
                    number(p.marginsMm.right()), number(p.marginsMm.bottom()));
    if (p.columns != 1) out += QStringLiteral(" columns=%1").arg(p.columns);
    if (p.columnGapMm != 0) out += QStringLiteral(" gap=") + number(p.columnGapMm);
    out += QStringLiteral("\nfont");
    writeFont(out, t.font, nullptr);
    out += QLatin1Char('\n');

    for (const Band &b : t.bands) {
        out += QStringLiteral("\nband ") + nameOf(kBandNames, b.kind) + QStringLiteral(" height=") +
               number(b.heightMm);
        if (!b.table.isEmpty()) out += QStringLiteral(" table=") + value(b.table);
        if (!b.masterKey.isEmpty()) out += QStringLiteral(" masterkey=") + value(b.masterKey);
        if (!b.detailKey.isEmpty()) out += QStringLiteral(" detailkey=") + value(b.detailKey);
        if (!b.groupBy.isEmpty()) out += QStringLiteral(" group=") + value(b.groupBy);
        if (b.newPage) out += QStringLiteral(" newpage");
        out += QLatin1Char('\n');
        for (const Item &it : b.items) {
            out += QStringLiteral("  ") + nameOf(kItemNames, it.kind);
            out += QStringLiteral(" x=%1 y=%2 w=%3 h=%4")
                       .arg(number(it.rectMm.x()), number(it.rectMm.y()), number(it.rectMm.width()),
                            number(it.rectMm.height()));
            switch (it.kind) {
                case ItemKind::Text:
                case ItemKind::Expression:
                    out += QStringLiteral(" text=") + quoted(it.text);
                    break;
                case ItemKind::Field:
                case ItemKind::Image:
                    out += QStringLiteral(" field=") + value(it.text);
                    break;
                case ItemKind::Line:
                case ItemKind::Box:
                    break;
            }
            if (!it.name.isEmpty()) out += QStringLiteral(" name=") + value(it.name);
            if (!it.format.isEmpty()) out += QStringLiteral(" format=") + value(it.format);
            if (it.font) writeFont(out, *it.font, &t.font);
            if (it.align == HAlign::Center) out += QStringLiteral(" align=center");
            if (it.align == HAlign::Right) out += QStringLiteral(" align=right");
            if (it.valign == VAlign::Top) out += QStringLiteral(" valign=top");
            if (it.valign == VAlign::Bottom) out += QStringLiteral(" valign=bottom");
            if (it.borders != border::None)
                out += QStringLiteral(" border=") + bordersText(it.borders);
            if (it.penMm != 0.2) out += QStringLiteral(" pen=") + number(it.penMm);
            if (it.wrap) out += QStringLiteral(" wrap");
            if (it.fit) out += QStringLiteral(" fit");
            if (it.color != QColor(Qt::black))
                out += QStringLiteral(" color=") + it.color.name(QColor::HexRgb);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

Result<ReportTemplate> loadTemplateFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Status::failure(QStringLiteral("报表模板没有找到！"));
    // A template is a few kilobytes of text; a file of megabytes is something else and
    // is not read into memory.
    constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;
    if (f.size() > kMaxTemplateBytes)
        return Status::failure(QStringLiteral("报表模板文件太大（%1字节），不是报表模板：%2")
                                   .arg(f.size())
                                   .arg(QFileInfo(path).fileName()));
    return parseTemplate(QString::fromUtf8(f.readAll()));
}

Status saveTemplateFile(const ReportTemplate &tmpl, const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("报表模板不能保存：") + f.errorString());
    f.write(writeTemplate(tmpl).toUtf8());
    if (!f.commit()) return Status::failure(QStringLiteral("报表模板不能保存：") + f.errorString());
    return Status::success();
}

QString templatePath(const QString &homeDir, const QString &name) {
    QString file = name;
    if (QFileInfo(file).suffix().isEmpty()) file += kTemplateExtension;
    return QDir(homeDir).filePath(QStringLiteral("report/") + file);
}

}  // namespace qv::report
