#pragma once

#include "toolkit/dbgrid.h"

#include <QList>
#include <QMetaObject>
#include <QString>

namespace tk {

class GridModel;
class GridView;

/** The inside of a data grid, shared by the grid, its model and its view. */
struct DBGrid::Impl
{
    GridView* view = nullptr;
    GridModel* model = nullptr;
    DataWidget* data = nullptr;
    QList<GridColumn> columns;
    bool allowAddNew = false;
    bool allowDelete = false;
    bool allowUpdate = true;
    bool headers = true;
    double rowHeight = 0;
    bool following = false; // the grid is following the data control's current row
    QString caption;
    QList<QMetaObject::Connection> dataConnections;
    DBGrid::RepeatedTimeChooser chooseRepeatedTime;
};

} // namespace tk
