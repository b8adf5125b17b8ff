// Renders the program's scalable icon to a square PNG of a given size, so that
// the fixed-size icons are always the picture of assets/fendrel.svg.
//
// It knows only the part of SVG that the icon uses: circles and lines, fill,
// stroke, stroke width and line caps (on the shape or inherited from groups),
// and rotations about a point. Anything else stops it with a message naming
// what it met, so that a drawing outside that part fails the build instead of
// giving a PNG that differs from the scalable icon.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

struct Style {
    std::optional<QColor> fill = QColor(Qt::black);  // nullopt: "none"
    std::optional<QColor> stroke;                    // SVG draws no outline unless asked
    double strokeWidth = 1.0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    QTransform transform;                            // user units to image pixels
};

[[noreturn]] void Fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

double Number(const QXmlStreamAttributes& attributes, const char* name)
{
    bool ok = false;
    const double value = attributes.value(QLatin1String(name)).toDouble(&ok);
    if (!ok)
        Fail(QStringLiteral("attribute %1 is missing or not a number").arg(QLatin1String(name)));
    return value;
}

std::optional<QColor> Paint(QStringView text)
{
    if (text == u"none")
        return std::nullopt;
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        Fail(QStringLiteral("unknown colour %1").arg(text));
    return color;
}

// rotate(angle) or rotate(angle cx cy), the only transform the icon uses.
QTransform Rotation(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*rotate\(\s*([-+0-9.eE]+)(?:[\s,]+([-+0-9.eE]+)[\s,]+([-+0-9.eE]+))?\s*\)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        Fail(QStringLiteral("unsupported transform %1").arg(text));
    const double cx = match.captured(2).isEmpty() ? 0.0 : match.captured(2).toDouble();
    const double cy = match.captured(3).isEmpty() ? 0.0 : match.captured(3).toDouble();
    QTransform rotation;
    rotation.translate(cx, cy);
    rotation.rotate(match.captured(1).toDouble());
    rotation.translate(-cx, -cy);
    return rotation;
}

// The element's own style: its parent's, changed by its presentation
// attributes. Attributes outside `geometry` and the presentation set are refused.
Style StyleOf(const QXmlStreamReader& xml, const Style& parent, const QStringList& geometry)
{
    Style style = parent;
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QStringView name = attribute.qualifiedName();
        const QString value = attribute.value().toString();
        if (name == u"fill")
            style.fill = Paint(value);
        else if (name == u"stroke")
            style.stroke = Paint(value);
        else if (name == u"stroke-width")
            style.strokeWidth = Number(xml.attributes(), "stroke-width");
        else if (name == u"stroke-linecap" && value == u"round")
            style.cap = Qt::RoundCap;
        else if (name == u"stroke-linecap" && value == u"square")
            style.cap = Qt::SquareCap;
        else if (name == u"stroke-linecap" && value == u"butt")
            style.cap = Qt::FlatCap;
        else if (name == u"transform")
            style.transform = Rotation(value) * parent.transform;
        else if (!geometry.contains(name.toString()))
            Fail(QStringLiteral("unsupported attribute %1=\"%2\" on <%3>")
                     .arg(name, value, xml.name()));
    }
    return style;
}

void Prepare(QPainter& painter, const Style& style)
{
    painter.setTransform(style.transform);
    if (style.stroke) {
        QPen pen(*style.stroke, style.strokeWidth);
        pen.setCapStyle(style.cap);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(style.fill ? QBrush(*style.fill) : QBrush(Qt::NoBrush));
}

// The picture at `size` x `size` pixels, its view box filling the image.
QImage Render(QXmlStreamReader& xml, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    std::vector<Style> styles;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == u"svg" || xml.name() == u"g")
                styles.pop_back();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"title" || name == u"desc") {
            xml.skipCurrentElement();
        } else if (name == u"svg" && !sawRoot) {
            sawRoot = true;
            const QStringList box = xml.attributes().value(QLatin1String("viewBox")).toString()
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (box.size() != 4 || box[2] != box[3])
                Fail(QStringLiteral("the icon needs a square viewBox"));
            Style root;
            const double scale = size / box[2].toDouble();
            root.transform.scale(scale, scale);
            root.transform.translate(-box[0].toDouble(), -box[1].toDouble());
            styles.push_back(StyleOf(xml, root, {QStringLiteral("xmlns"), QStringLiteral("width"),
                                                 QStringLiteral("height"), QStringLiteral("viewBox")}));
        } else if (name == u"g" && sawRoot) {
            styles.push_back(StyleOf(xml, styles.back(), {}));
        } else if (name == u"circle" && sawRoot) {
            Prepare(painter, StyleOf(xml, styles.back(),
                                     {QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("r")}));
            const double r = Number(xml.attributes(), "r");
            painter.drawEllipse(QPointF(Number(xml.attributes(), "cx"), Number(xml.attributes(), "cy")), r, r);
            xml.skipCurrentElement();
        } else if (name == u"line" && sawRoot) {
            Style style = StyleOf(xml, styles.back(), {QStringLiteral("x1"), QStringLiteral("y1"),
                                                       QStringLiteral("x2"), QStringLiteral("y2")});
            style.fill.reset();  // a line has no inside
            Prepare(painter, style);
            const QXmlStreamAttributes& a = xml.attributes();
            painter.drawLine(QPointF(Number(a, "x1"), Number(a, "y1")),
                             QPointF(Number(a, "x2"), Number(a, "y2")));
            xml.skipCurrentElement();
        } else {
            Fail(QStringLiteral("unsupported element <%1>").arg(name));
        }
    }
    if (xml.hasError())
        Fail(xml.errorString());
    if (!sawRoot)
        Fail(QStringLiteral("no <svg> element"));
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    bool sizeOk = false;
    const int size = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt(&sizeOk) : 0;
    if (!sizeOk || size < 1) {
        std::fprintf(stderr, "usage: make_icon INPUT.svg SIZE OUTPUT.png\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        QXmlStreamReader xml(&input);
        const QImage image = Render(xml, size);
        if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
