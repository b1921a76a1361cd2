// The option grid's painting: category bars, variable rows with every data type, spin buttons.
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "ui/PMProjectManager.h"

namespace vexa {

namespace {

// Paints the grid from the top row down, giving each row a rectangle as wide as the viewport and
// sending it to the category or the variable painter. A variable row is layered: background, lines
// and marks first, then description and name, then the value by data type and last the spin
// buttons. What is drawn at the right end narrows the value rectangle for what follows, so the
// order of the steps decides how much room the text gets. The rows share one painter, so a clip or
// brush left behind would show in the rows below. Hot, selected and pressed rows are only read
// here.
QColor Q(TPMColor c) { return PMToQColor(c); }

void FillGradient(QPainter& p, const QRect& r, TPMColor from, TPMColor to) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, Q(from));
  g.setColorAt(1, Q(to));
  p.fillRect(r, g);
}

// One line of text, cut with an ellipsis, vertically centred.
void DrawLine(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft) {
  // Callers cut their rectangle down for units, arrows, pictures and descriptions, so in a narrow
  // column no width may be left.
  if (r.width() <= 0) return;
  p.setFont(font);
  p.setPen(color);
  // Measured with the same font that is set on the painter; with another one the ellipsis would
  // come too early or too late.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

Qt::Alignment AlignOf(TPMFontAlign a) {
  return a == faRight ? Qt::AlignRight : a == faCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

// The image is stretched to width x height, which callers pass already scaled. Without a right or
// centre flag it stays at the left. Centred, a 16 pixel picture in a 100 pixel area starts (100 -
// 16) / 2 = 42 pixels in.
void DrawPicture(QPainter& p, const QImage& image, const QRect& area, int width, int height, Qt::Alignment align) {
  if (image.isNull()) return;
  int x = area.left();
  if (align & Qt::AlignRight) x = area.right() - width;
  if (align & Qt::AlignHCenter) x = area.left() + (area.width() - width) / 2;
  p.drawImage(QRect(x, area.top() + (area.height() - height) / 2, width, height), image);
}

// The text a value shows: an enum's item, a memo with its line breaks as " ¶ ", else the display text.
QString ShownValueText(const TPMVariable& v) {
  // For an enum this is the number as text, and it stays when the index has no item: value 7 with
  // three items shows "7".
  QString text = QString::fromStdString(v.ValueString());
  const int index = v.ValueInteger();
  if (v.DataType() == pmdtEnum && index >= 0 && index < static_cast<int>(v.Items().size()))
    text = QString::fromStdString(v.Items()[static_cast<std::size_t>(index)]);
  // Only CR LF pairs are replaced, the form EscapesToLineBreaks produces.
  if (v.DataType() == pmdtMemo) text.replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B6 "));
  return text;
}

}  // namespace

void TPMProjectManager::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const int width = viewport()->width(), height = viewport()->height();
  const QColor background = Q(Colors().Get(TPMColors::Background));
  // Must come before the loop, which starts at FTopRow without a check of its own.
  ClampTopRow();
  int y = 0;
  // Ends at the first row that would start below the viewport, so the last painted row may be cut
  // off by the bottom edge.
  for (int row = FTopRow; row < RowCount() && y < height; ++row) {
    const QRect r(0, y, width, RowHeightOf(row));
    // A row without a variable is taken for a category row, and CategoryOfRow is dereferenced
    // unchecked: below RowCount() each row has to be one or the other.
    if (TPMVariable* v = VariableOfRow(row))
      PaintVariable(p, *v, r, row);
    else
      PaintCategory(p, *CategoryOfRow(row), r, row);
    y += r.height();
  }
  // Rows fill their own background, so only the strip under the last row is left to clear.
  if (y < height) p.fillRect(QRect(0, y, width, height - y), background);
  // Drawn after the rows, as their backgrounds would cover it.
  if (hasFocus() && RowIsVisible(FSelectedRow)) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = GetRowRect(FSelectedRow).adjusted(0, 0, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

void TPMProjectManager::PaintCategory(QPainter& p, const TPMCategory& c, const QRect& r, int row) {
  TPMColor from = Colors().Get(TPMColors::CategoryFrom), to = Colors().Get(TPMColors::CategoryTo);
  // A category's own colour becomes the lower end and a lighter mix of it the upper end: a channel
  // of 100 gives (100 x 135 + 255 x 120) / 255 = 172 at the top.
  if (c.Color() != clPMNone) {
    from = PMBlend(c.Color(), PMRGB(255, 255, 255), 120);
    to = c.Color();
  }
  // Applied to whichever pair was chosen above, so categories with their own colour light up too.
  // The lower end moves less: a channel of 100 becomes 124.
  if (row == FHotRow) {
    from = PMBlend(from, PMRGB(255, 255, 255), 60);
    to = PMBlend(to, PMRGB(255, 255, 255), 40);
  }
  FillGradient(p, r, from, to);
  // Taken from the final lower colour, so the edge follows the hot state: a channel of 100 gives
  // 100 x 215 / 255 = 84.
  p.setPen(Q(PMBlend(to, 0, 40)));
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  // The expand box, centred in the indent.
  const int side = Scaled(9);
  const int areaLeft = r.left() + Scaled(2);
  // With an indent of 16, a row of 20 and a side of 9 the box starts 2 + 3 = 5 pixels from the
  // left and 5 from the top. Indent() enters as pixels, without Scaled.
  const QRect box(areaLeft + (Indent() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
  p.fillRect(box, Qt::white);
  p.setPen(QColor(128, 128, 128));
  // drawRect with a one pixel pen reaches one pixel past the rectangle at the right and bottom;
  // the adjustment keeps the frame on the box.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setPen(QColor(64, 64, 64));
  const int inset = std::max(2, side / 4);
  const QPoint mid = box.center();
  p.drawLine(box.left() + inset, mid.y(), box.right() - inset, mid.y());
  // The horizontal stroke alone is the minus of an open category; this second stroke turns it into
  // the plus of a closed one.
  if (!c.Expanded()) p.drawLine(mid.x(), box.top() + inset, mid.x(), box.bottom() - inset);
  int x = areaLeft + Indent();
  // Without a picture for the index, x stays put and the caption starts where the picture would
  // have been.
  if (Images() && c.ImageIndex() >= 0 && c.ImageIndex() < Images()->Count()) {
    const QImage image = PMToQImage(Images()->Images[static_cast<std::size_t>(c.ImageIndex())]);
    const int w = Scaled(Images()->Width), h = Scaled(Images()->Height);
    DrawPicture(p, image, QRect(x, r.top(), w, r.height()), w, h, Qt::AlignLeft);
    x += w + 4;
  }
  QFont bold = font();
  bold.setBold(true);
  const TPMColor text = Colors().Get(TPMColors::CategoryText);
  // A selected category is marked by its darker caption alone; its bar keeps the same gradient.
  DrawLine(p, QRect(QPoint(x, r.top()), QPoint(r.right() - Scaled(4), r.bottom())),
           QString::fromStdString(c.Caption()), bold, Q(row == FSelectedRow ? PMBlend(text, 0, 80) : text));
}

void TPMProjectManager::PaintVariable(QPainter& p, TPMVariable& v, const QRect& r, int row) {
  const bool selected = row == FSelectedRow;
  TRowAreas areas = AreasOf(v, r);
  // The handler runs before anything of the row is painted. If it clears defaultDraw it must cover
  // the whole row, background and spin buttons included; if it leaves it set, the fill below
  // paints over what it drew.
  if (OnDrawVariable) {
    bool defaultDraw = true;
    OnDrawVariable(*this, p, &v, areas.Name, areas.Value, selected, defaultDraw);
    if (!defaultDraw) return;
  }
  const TPMColor background = Colors().Get(TPMColors::Background);
  // Selection wins over the hot tint, and the hot tint over a variable's own background, since it
  // is mixed from the grid background.
  if (selected)
    FillGradient(p, r, Colors().Get(TPMColors::SelectionFrom), Colors().Get(TPMColors::SelectionTo));
  else if (row == FHotRow)
    p.fillRect(r, Q(PMBlend(background, Colors().Get(TPMColors::SelectionFrom), 90)));
  else
    p.fillRect(r, Q(v.BackgroundColorCustom() ? v.BackgroundColor() : background));
  if (ShowGridLines()) {
    p.setPen(Q(Colors().Get(TPMColors::GridLine)));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }
  // A caption row spans both columns, so it gets no splitter line and, further down, no value.
  const bool caption = v.DataType() == pmdtCaption;
  if (!caption && v.ShowCaption()) {
    p.setPen(Q(Colors().Get(TPMColors::Splitter)));
    p.drawLine(SplitterPos(), r.top(), SplitterPos(), r.bottom());
  }
  if (v.Modified())
    p.fillRect(QRect(QPoint(r.left(), r.top() + Scaled(1)), QPoint(r.left() + Scaled(3) - 1, r.bottom() - Scaled(1))),
               Q(Colors().Get(TPMColors::ModifiedMark)));
  // A read-only grid greys its rows, but a variable's own ReadOnly does not; that one only counts
  // for the button in PaintValue.
  const bool enabled = v.Enabled() && !ReadOnly();
  QFont nameFont = VariableFont(v);
  if (selected) nameFont.setBold(true);
  // Disabled comes first, so a disabled row keeps its grey name even when selected.
  const QColor nameColor = Q(!enabled ? Colors().Get(TPMColors::ReadOnlyText)
                                      : selected ? Colors().Get(TPMColors::SelectionText) : Colors().Get(TPMColors::NameText));
  const QString captionText = QString::fromStdString(v.Caption());
  QRect value = areas.Value;
  // Used here only to measure how much room the value needs; PaintValue builds its own text.
  QString valueText = ShownValueText(v);
  if (caption) {
    const int inset = Indent() + Scaled(v.Indent()) + Scaled(4);
    value = QRect(QPoint(r.left() + inset, r.top()), QPoint(r.right() - inset, r.bottom()));
    valueText = captionText;
  }
  // The description takes the free space at the right end of the value area.
  if (ShowDescription() && !v.Description().empty()) {
    QFont italic = font();
    italic.setItalic(true);
    italic.setPointSize(std::max(1, Scaled(8)));
    const QFontMetrics fm(italic), vm(nameFont);
    const QString desc = QString::fromStdString(v.Description()) + QLatin1Char(' ');
    const int descWidth = fm.horizontalAdvance(desc) + Scaled(8);
    const int used = vm.horizontalAdvance(valueText + QStringLiteral("___"));
    // The value keeps its text plus a gap, or at least 60 pixels. In an area of 200 with 90 used,
    // 110 are left: a description of 150 is cut to 110, and one of 80 takes just 80.
    int space = value.width() - std::max(60, used);
    // A centred caption has free space on both sides, and only the right half can be used: (200 -
    // 90) / 2 = 55. A right-aligned caption occupies that end itself, so its description is
    // dropped.
    if (caption && v.FontAlign() == faCenter) space = (value.width() - used) / 2;
    if (caption && v.FontAlign() == faRight) space = 0;
    if (space >= 40) {
      const int w = std::min(descWidth, space);
      const QRect descRect(QPoint(value.right() - w + 1, r.top()), QPoint(value.right(), r.bottom()));
      const TPMColor color = selected ? PMBlend(Colors().Get(TPMColors::SelectionText), Colors().Get(TPMColors::DescriptionText), 140)
                                      : Colors().Get(TPMColors::DescriptionText);
      DrawLine(p, descRect, desc, italic, Q(color), Qt::AlignRight);
      // Narrows the area for the painting below, so a long value ends in an ellipsis before it
      // reaches the description.
      value.setRight(descRect.left() - Scaled(4));
    }
  }
  if (caption) {
    // A caption wraps only from two grid rows of height on: with rows of 20 a height of 30 gives
    // one line with an ellipsis, 40 wraps. RowHeight() is in pixels already, the variable's height
    // is not.
    const bool oneLine = Scaled(v.RowHeight()) < 2 * RowHeight();
    p.setFont(nameFont);
    p.setPen(nameColor);
    if (oneLine)
      DrawLine(p, value, captionText, nameFont, nameColor, AlignOf(v.FontAlign()));
    else
      p.drawText(value, static_cast<int>(AlignOf(v.FontAlign()) | Qt::AlignVCenter | Qt::TextWordWrap), captionText);
    return;
  }
  // A picture takes the place of the name, even with the caption switched off. An image variable
  // shows its picture as the value instead, and a button carries its caption on its face.
  if (v.HasPicture() && v.DataType() != pmdtImage) {
    QRect area = areas.Name;
    if (v.FontAlign() == faRight) area.setRight(areas.Name.right() - Scaled(4));
    DrawPicture(p, PMToQImage(v.Picture()), area, Scaled(v.Picture().Width), Scaled(v.Picture().Height),
                AlignOf(v.FontAlign()));
  } else if (v.ShowCaption() && v.DataType() != pmdtButton) {
    DrawLine(p, areas.Name, captionText, nameFont, nameColor, AlignOf(v.FontAlign()));
  }
  // The full row goes along for vertical placing, the narrowed rectangle for the horizontal.
  PaintValue(p, v, r, value, enabled);
  if (areas.Spin.isValid()) PaintSpin(p, areas.Spin);
}

void TPMProjectManager::PaintValue(QPainter& p, const TPMVariable& v, const QRect& r, QRect value, bool enabled) {
  const QFont f = VariableFont(v);
  const QColor color = Q(enabled ? Colors().Get(TPMColors::ValueText) : Colors().Get(TPMColors::ReadOnlyText));
  const QString text = QString::fromStdString(v.ValueString());
  const bool editable = enabled && !v.ReadOnly() && isEnabled();
  switch (v.DataType()) {
    case pmdtFloat: {
      const QString unit = QString::fromStdString(v.KoeffCaption());
      const QFontMetrics fm(f);
      // The unit is left out when number, two spaces and unit do not fit together, so it does not
      // cost digits. With 100 pixels, a number of 60, spaces of 6 and a unit of 20, both are
      // drawn.
      if (!unit.isEmpty() && fm.horizontalAdvance(text + QStringLiteral("  ") + unit) <= value.width()) {
        DrawLine(p, value, unit, f, color, Qt::AlignRight);
        value.setRight(value.right() - fm.horizontalAdvance(unit) - fm.horizontalAdvance(QLatin1Char(' ')));
      }
      DrawLine(p, value, text, f, color);
      break;
    }
    case pmdtBoolean: {
      // The box follows the row height within limits. At 100 % a row of 20 gives 14, cut to 13; a
      // row of 17 gives 11; a row of 12 gives 6, raised to 9.
      const int side = std::clamp(r.height() - Scaled(6), Scaled(9), Scaled(13));
      QStyleOptionButton box;
      box.initFrom(this);
      box.rect = QRect(value.left(), r.top() + (r.height() - side) / 2, side, side);
      // Inactive for a disabled grid or variable and a read-only grid (a read-only variable keeps
      // the normal look); the disabled colours make the state visible in every style.
      const bool active = enabled && isEnabled();
      // Assigned rather than added, which drops the focus and hover flags initFrom took over from
      // the grid; otherwise each box would show them.
      box.state = (v.ValueBoolean() ? QStyle::State_On : QStyle::State_Off) |
                  (active ? QStyle::State_Enabled : QStyle::State_None);
      if (!active) box.palette.setCurrentColorGroup(QPalette::Disabled);
      style()->drawPrimitive(v.ValueBooleanType() == pmcbRadio ? QStyle::PE_IndicatorRadioButton
                                                               : QStyle::PE_IndicatorCheckBox,
                             &box, &p, this);
      break;
    }
    case pmdtEnum: {
      const int index = v.ValueInteger();
      const QString arrow(QChar(0x25BC));
      const int arrowWidth = QFontMetrics(f).horizontalAdvance(arrow);
      DrawLine(p, value, arrow, f, color, Qt::AlignRight);
      QRect area = value.adjusted(0, 0, -arrowWidth - Scaled(4), 0);
      // The value itself is the picture's index, independent of the item texts; out of range, the
      // text moves to the left edge.
      if (v.Images() && index >= 0 && index < v.Images()->Count()) {
        const int w = Scaled(v.Images()->Width), h = Scaled(v.Images()->Height);
        DrawPicture(p, PMToQImage(v.Images()->Images[static_cast<std::size_t>(index)]), area, w, h, Qt::AlignLeft);
        area.setLeft(area.left() + w + Scaled(4));
      }
      DrawLine(p, area, ShownValueText(v), f, color);
      break;
    }
    case pmdtColor: {
      const QRect swatch(QPoint(value.left(), r.top() + Scaled(3)), QPoint(value.left() + Scaled(16), r.bottom() - Scaled(3)));
      p.fillRect(swatch, PMToQColor(v.AsColor()));
      p.setPen(QColor(128, 128, 128));
      p.drawRect(swatch);
      // The text starts 20 pixels in at 100 %, clear of the swatch and its frame.
      DrawLine(p, value.adjusted(Scaled(16) + Scaled(4), 0, 0, 0), text, f, color);
      break;
    }
    case pmdtMemo:
      DrawLine(p, value, ShownValueText(v), f, color);
      break;
    case pmdtImage: {
      const int w = Scaled(v.Picture().Width), h = Scaled(v.Picture().Height);
      DrawPicture(p, PMToQImage(v.Picture()), value, w, h, v.ShowCaption() ? Qt::AlignLeft : Qt::AlignHCenter);
      break;
    }
    case pmdtButton: {
      const int width = std::min(Scaled(v.ButtonWidth()), value.width());
      // Below this width no button is painted at all.
      if (width < Scaled(20)) break;
      QStyleOptionButton button;
      button.initFrom(this);
      button.rect = QRect(value.left() + (value.width() - width) / 2, r.top() + Scaled(4) / 2, width,
                          r.height() - Scaled(4));
      button.text = v.Caption().empty() ? QStringLiteral("...") : QString::fromStdString(v.Caption());
      // This method is not told its row, so the pressed button is found by comparing the
      // variable's address with that of the pressed row.
      button.state = (editable ? QStyle::State_Enabled : QStyle::State_None) |
                     (FPressedRow >= 0 && VariableOfRow(FPressedRow) == &v ? QStyle::State_Sunken : QStyle::State_Raised);
      if (!editable) button.palette.setCurrentColorGroup(QPalette::Disabled);
      // Without save and restore the clip would stay on the painter and hide whatever is painted
      // after this button.
      p.save();
      p.setClipRect(value);
      p.setFont(f);
      style()->drawControl(QStyle::CE_PushButton, &button, &p, this);
      p.restore();
      break;
    }
    default:
      DrawLine(p, value, text, f, color);
      break;
  }
}

void TPMProjectManager::PaintSpin(QPainter& p, const QRect& spin) {
  const QColor face = PMToQColor(PMBlend(PMFromQColor(palette().button().color()), PMRGB(255, 255, 255), 40));
  p.fillRect(spin, face);
  p.setPen(palette().shadow().color());
  p.drawRect(spin.adjusted(0, 0, -1, -1));
  const int mid = spin.top() + spin.height() / 2;
  p.drawLine(spin.left(), mid, spin.right(), mid);
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? palette().buttonText().color() : QColor(128, 128, 128));
  // For a box of height 20 at the top edge, mid is 10, upY 5 and downY 14. With half = 3 the upper
  // arrow runs from y 6 to its tip at 3, the lower from 13 to its tip at 16.
  const int cx = spin.center().x(), half = std::max(2, Scaled(3));
  const int upY = spin.top() + (mid - spin.top()) / 2, downY = mid + (spin.bottom() - mid) / 2;
  const QPoint up[] = {{cx - half, upY + half / 2}, {cx + half, upY + half / 2}, {cx, upY - half / 2 - 1}};
  const QPoint down[] = {{cx - half, downY - half / 2}, {cx + half, downY - half / 2}, {cx, downY + half / 2 + 1}};
  p.drawPolygon(up, 3);
  p.drawPolygon(down, 3);
  // Later rows set their pen but not their brush, so the expand boxes and colour swatches drawn
  // with drawRect would be filled.
  p.setBrush(Qt::NoBrush);
}

}  // namespace vexa
