#pragma once
#include <QString>
#include <stdexcept>

namespace qorvan::db {

// Every failure of the data layer: the text is what the user is shown after a
// fixed prefix such as "保存失败！\r错误提示是：".
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const noexcept { return m_text; }

private:
    QString m_text;
};

} // namespace qorvan::db
