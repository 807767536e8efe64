#pragma once

#include <QByteArray>

namespace velmo
{

// An XML file's bytes (valid UTF-8) in pieces for QXmlStreamReader, which reads a token cut by the end of its
// data again from the token's start with every piece, and a long comment or processing instruction slowly
// even whole. So that it reads every byte about once:
// - a piece ends between tokens: after a tag, or inside a long text after an empty comment put there (the
//   reader then reports the text in two parts, which read as the one text: a cut never falls inside a CR LF,
//   a "]]>" or a reference, so line ends, "]]>" and references stay whole, nor in a text holding a character
//   XML does not allow there);
// - a comment or processing instruction reaches the reader empty when its characters are the ones XML allows
//   there, and as a comment the reader refuses when they are not;
// - a CDATA section, which the ADX reader refuses wherever it stands, reaches it empty and ends the pieces.
// What the reader finds is what it finds in the whole file given at once; outside those tokens the bytes are
// passed on as they are.
class XMLTokenPieces
{
  public:
    XMLTokenPieces(const QByteArray& data, qsizetype pieceBytes);

    bool more() const { return next_ < data_.size(); }
    // About `pieceBytes` bytes; more when one tag is longer.
    QByteArray next();

  private:
    void markup(QByteArray& piece);
    void comment(QByteArray& piece);
    void instruction(QByteArray& piece);
    void tag(QByteArray& piece);
    // False when the text goes on past the piece, which then ends.
    bool text(QByteArray& piece, qsizetype budget);
    // Every character of [from, to) is one XML allows in a comment or processing instruction.
    bool xmlCharacters(qsizetype from, qsizetype to) const;
    void refuse(QByteArray& piece);

    const QByteArray& data_;
    const qsizetype pieceBytes_;
    qsizetype next_ = 0;
    qsizetype checkedTextEnd_ = 0; // the end of the last text checked for cutting
    bool textMayBeCut_ = true;     // that text holds only XML's characters
};

} // namespace velmo
