#pragma once

#include "toolkit/control.h"

namespace db {
class DataControl;
class Recordset;
} // namespace db

namespace tk {

/** "Data": the data control on a form; a small navigation bar over a db::DataControl. */
class DataWidget : public Control
{
public:
    DataWidget(Form* form, const QString& name, int index = -1);
    ~DataWidget() override;
    db::DataControl* data() const;
    db::Recordset* recordset() const; ///< nullptr until refreshed
    QString caption() const;
    void setCaption(const QString& caption);
    /** Opens (or reopens) the record source; false with data()->lastError() when it cannot. */
    bool refresh();
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

private:
    db::DataControl* m_data;
};

} // namespace tk
