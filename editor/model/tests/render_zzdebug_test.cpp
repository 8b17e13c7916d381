/*
 * Draws the same outlined, centred two-line text onto two blue images and saves them as PNG files
 * to be looked at. Nothing is asserted, so the results have to be judged from the pictures and the
 * printed measurements.
 */
#include "textview.h"
#include <gtest/gtest.h>
#include <QPainterPath>
#include <iostream>
TEST(Dbg, T) {
  CTextRecord r; r.textstr = QString::fromUtf8("我的相册\r\n2019"); r.fontsize = 48; r.linespace=4; r.specific=1; r.linewidth=2; r.fontname=QString::fromUtf8("黑体"); r.fontweight=700; r.textalign=2; r.textcolor=255; r.offsetpt=QPoint(520,40);
  CTextView v(&r, {0.8,0.8});
  QImage img(800,640,QImage::Format_RGB32); img.fill(Qt::blue);
  v.draw(img);
  std::cout << v.emSize() << " box " << v.box().width() << "x" << v.box().height() << " Hm " << v.tallestLine() << " font pt " << v.font(&img).pointSizeF() << " px " << v.font(&img).pixelSize() << std::endl;
  img.save("/tmp/rdbg/t.png");
}
TEST(Dbg, Dpi) {
  CTextRecord r; r.textstr = QString::fromUtf8("我的相册\r\n2019"); r.fontsize = 48; r.linespace=4; r.specific=1; r.linewidth=2; r.fontname=QString::fromUtf8("黑体"); r.fontweight=700; r.textalign=2; r.textcolor=255; r.offsetpt=QPoint(520,40);
  CTextView v(&r, {0.8,0.8});
  // 11811 dots per metre is about 300 dpi. It is set before drawing, so an effect of the image's
  // density on the text size shows up against the first test's picture.
  QImage img(800,640,QImage::Format_RGB32); img.fill(Qt::blue); img.setDotsPerMeterX(11811); img.setDotsPerMeterY(11811);
  v.draw(img);
  img.save("/tmp/rdbg/t300.png");
}
