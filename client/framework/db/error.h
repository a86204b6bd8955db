#pragma once
#include <QString>
#include <stdexcept>

namespace qorvan::db {

// Every failure of the data layer: the text is what the user is shown after a
// fixed prefix such as "保存失败！\r错误提示是："; the details keep the
// driver's own words for whoever has to look further.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, const QString &details = QString(), const QString &field = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_details(details), m_field(field) {}
    const QString &text() const noexcept { return m_text; }
    const QString &details() const noexcept { return m_details; }
    // The column the text names between “ and ”, as it names it; empty
    // when it names none.
    const QString &field() const noexcept { return m_field; }

private:
    QString m_text;
    QString m_details;
    QString m_field;
};

} // namespace qorvan::db
