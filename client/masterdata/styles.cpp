#include "styles.h"
#include "db/query.h"
#include "dm.h"
#include "messages.h"
#include "pendingedits.h"
#include "settings.h"
#include "stylesizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qorvan::masterdata {

namespace {

const QString kStyle = QStringLiteral("TStyle");
const QString kStyleCode = QStringLiteral("StyleCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kPattern = QStringLiteral("StylePattern");

db::ColumnDef col(const char *field, const char *caption, int width, bool readOnly = false)
{
    db::ColumnDef c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Keeps typing within the column's width.
void limitToColumn(QLineEdit *edit, db::Database &db, const QString &table, const QString &field)
{
    if (const db::ColumnInfo *c = db.tableInfo(table).column(field); c && c->width > 0)
        edit->setMaxLength(c->width);
}

// A style's detail rows exist once its code is known.
db::DataSet &details(db::DataSet &ds)
{
    if (!ds.isOpen())
        throw db::DbError(QStringLiteral("请先输入款式编号！"));
    return ds;
}

QString pictureFilters()
{
    return QStringLiteral("All (*.bmp *.gif *.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;*.bmp;;*.gif");
}

} // namespace

// ------------------------------------------------------------- TStyleListForm

TStyleListForm::TStyleListForm(QWidget *parent) : TBaseListDBForm(parent)
{
    setWindowTitle(QStringLiteral("款式"));
    m_model = replaceModel(DataSourceH, ClientDataSetH, this);
}

void TStyleListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = kStyle;
    KeyField = kStyleCode;
    EditFormClass = QStringLiteral("TStyleEditForm");
    m_model->setColumns({col("StyleCode", "款式编号", 110), col("StyleName", "款式名称", 200),
                         col("StyleClassCode", "分类编号", 90), col("StyleClassName", "分类名称", 120),
                         col("Unit", "单位", 60)});
    m_model->addLookup(QStringLiteral("StyleClassName"), QStringLiteral("StyleClassCode"),
                       readChoices(TDM::connection(), QStringLiteral("Select StyleClassCode,StyleClassName From TStyleClass"),
                                   QStringLiteral("StyleClassCode"), QStringLiteral("StyleClassName")));
}

// ------------------------------------------------------------- TStyleEditForm

TStyleEditForm::TStyleEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(QStringLiteral("款式"));
    ClientDataSet_StyleColor = new db::DataSet(this);
    ClientDataSet_StyleColor->setObjectName(QStringLiteral("ClientDataSet_StyleColor"));
    ClientDataSet_StylePattern = new db::DataSet(this);
    ClientDataSet_StylePattern->setObjectName(QStringLiteral("ClientDataSet_StylePattern"));

    auto *layout = new QVBoxLayout(PanelD);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader());
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet_CupCode = buildBoxes(QStringLiteral("罩杯%1"), 8, 4, LabeledEdit_CupCode);
    TabSheet_CupCode->setObjectName(QStringLiteral("TabSheet_CupCode"));
    TabSheet_Size = buildBoxes(QStringLiteral("尺码%1"), kSizeCount, 6, LabeledEdit_Size);
    TabSheet_Size->setObjectName(QStringLiteral("TabSheet_Size"));
    for (int i = 0; i < LabeledEdit_CupCode.size(); ++i)
        LabeledEdit_CupCode[i]->setObjectName(QStringLiteral("LabeledEdit_CupCode%1").arg(i + 1));
    for (int i = 0; i < LabeledEdit_Size.size(); ++i)
        LabeledEdit_Size[i]->setObjectName(QStringLiteral("LabeledEdit_Size%1").arg(i + 1));
    TabSheet_Color = buildColorPage();
    TabSheet_Pattern = buildPatternPage();
    PageControl->addTab(TabSheet_CupCode, QStringLiteral("罩杯"));
    PageControl->addTab(TabSheet_Size, QStringLiteral("款式尺码"));
    PageControl->addTab(TabSheet_Color, QStringLiteral("款式颜色"));
    PageControl->addTab(TabSheet_Pattern, QStringLiteral("款式图样"));
    layout->addWidget(PageControl, 1);

    onNewRecord(ClientDataSet_StyleColor, this, [this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("ItemOrder"), ds.rowCount());
        ds.setValue(kStyleCode, CurrentCode);
        ds.setValue(kItemCode, GetSerial(QStringLiteral("TStyleColorItemCode")));
    });
    onNewRecord(ClientDataSet_StylePattern, this, [this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("StylePatternCode"), QString::number(ds.rowCount()));
        ds.setValue(kStyleCode, CurrentCode);
        ds.setValue(kItemCode, GetSerial(QStringLiteral("TStylePatternItemCode")));
    });
    connect(ClientDataSet_StylePattern, &db::DataSet::reset, this, &TStyleEditForm::refreshPicture);
    connect(ClientDataSet_StylePattern, &db::DataSet::currentChanged, this, &TStyleEditForm::refreshPicture);
}

QWidget *TStyleEditForm::buildHeader()
{
    auto *w = new QWidget(PanelD);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    Edit_StyleCode = new QLineEdit(w);
    Edit_StyleCode->setObjectName(QStringLiteral("Edit_StyleCode"));
    ComboBox_StyleClass = new QComboBox(w);
    ComboBox_StyleClass->setObjectName(QStringLiteral("ComboBox_StyleClass"));
    Edit_StyleName = new QLineEdit(w);
    Edit_StyleName->setObjectName(QStringLiteral("Edit_StyleName"));
    Edit_Unit = new QLineEdit(w);
    Edit_Unit->setObjectName(QStringLiteral("Edit_Unit"));
    Memo_Remark = new QPlainTextEdit(w);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    Memo_Remark->setFixedHeight(Memo_Remark->fontMetrics().height() * 3 + 12);
    g->addWidget(label("Label_StyleCode", QStringLiteral("款式编号"), w), 0, 0);
    g->addWidget(Edit_StyleCode, 0, 1);
    g->addWidget(label("Label_StyleClass", QStringLiteral("款式分类"), w), 0, 2);
    g->addWidget(ComboBox_StyleClass, 0, 3);
    g->addWidget(label("Label_StyleName", QStringLiteral("款式名称"), w), 1, 0);
    g->addWidget(Edit_StyleName, 1, 1);
    g->addWidget(label("Label_Unit", QStringLiteral("单    位"), w), 1, 2);
    g->addWidget(Edit_Unit, 1, 3);
    g->addWidget(label("Label_Remark", QStringLiteral("款式说明"), w), 2, 0, Qt::AlignTop);
    g->addWidget(Memo_Remark, 2, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return w;
}

QWidget *TStyleEditForm::buildBoxes(const QString &captionPattern, int count, int perRow, QList<QLineEdit *> &boxes)
{
    auto *page = new QWidget(PageControl);
    auto *g = new QGridLayout(page);
    for (int i = 0; i < count; ++i) {
        // a labelled edit: the caption above its box
        auto *l = new QLabel(captionPattern.arg(i + 1), page);
        auto *e = new QLineEdit(page);
        l->setBuddy(e);
        g->addWidget(l, (i / perRow) * 2, i % perRow);
        g->addWidget(e, (i / perRow) * 2 + 1, i % perRow);
        boxes << e;
    }
    g->setRowStretch(2 * ((count + perRow - 1) / perRow), 1);
    return page;
}

QWidget *TStyleEditForm::buildDetailGrid(QWidget *parent, const QString &role, const QString &noun, db::DataSet *ds,
                                         TDBGrid *&grid)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    QPushButton *add = button(QStringLiteral("BitBtn_%1Insert").arg(role), QStringLiteral("新增") + noun, w);
    QPushButton *remove = button(QStringLiteral("BitBtn_%1Delete").arg(role), QStringLiteral("删除") + noun, w);
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addStretch();
    grid = new TDBGrid(w);
    grid->setObjectName(QStringLiteral("DBGrid_Style") + role);
    grid->setEditable(true);
    v->addLayout(bar);
    v->addWidget(grid, 1);
    connect(add, &QPushButton::clicked, this, [ds] { RunGuarded([ds] { details(*ds).append(); }); });
    connect(remove, &QPushButton::clicked, this, [ds] {
        RunGuarded([ds] {
            if (!details(*ds).isEmpty())
                ds->remove();
        });
    });
    return w;
}

QWidget *TStyleEditForm::buildColorPage()
{
    auto *page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheet_Color"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(buildDetailGrid(page, QStringLiteral("Color"), QStringLiteral("颜色"), ClientDataSet_StyleColor, DBGrid_StyleColor));
    return page;
}

QWidget *TStyleEditForm::buildPatternPage()
{
    auto *page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheet_Pattern"));
    auto *h = new QHBoxLayout(page);
    QWidget *left = buildDetailGrid(page, QStringLiteral("Pattern"), QStringLiteral("图样"), ClientDataSet_StylePattern,
                                    DBGrid_StylePattern);

    auto *right = new QVBoxLayout;
    m_pictureArea = new QScrollArea(page);
    m_pictureArea->setAlignment(Qt::AlignCenter);
    Image_StylePattern = new PictureBox;
    Image_StylePattern->setObjectName(QStringLiteral("Image_StylePattern"));
    Image_StylePattern->setCursor(Qt::PointingHandCursor);
    Image_StylePattern->installEventFilter(this);
    m_pictureArea->setWidget(Image_StylePattern);
    auto *buttons = new QHBoxLayout;
    SpeedButton3 = button(QStringLiteral("SpeedButton3"), QStringLiteral("导入图片"), page);
    SpeedButton4 = button(QStringLiteral("SpeedButton4"), QStringLiteral("清除图片"), page);
    bt_Saveas = button(QStringLiteral("bt_Saveas"), QStringLiteral("另存为..."), page);
    CheckBox_Stretch = new QCheckBox(QStringLiteral("自动缩放"), page);
    CheckBox_Stretch->setObjectName(QStringLiteral("CheckBox_Stretch"));
    CheckBox_Stretch->setChecked(true);
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(bt_Saveas);
    buttons->addStretch();
    buttons->addWidget(CheckBox_Stretch);
    right->addWidget(m_pictureArea, 1);
    right->addLayout(buttons);
    h->addWidget(left, 2);
    h->addLayout(right, 3);

    connect(SpeedButton3, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入图片"), QString(), pictureFilters());
        if (!path.isEmpty())
            RunGuarded([&] { importPicture(path); });
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { RunGuarded([this] { clearPicture(); }); });
    connect(bt_Saveas, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), QString(), pictureFilters());
        if (!path.isEmpty())
            savePictureAs(path);
    });
    connect(CheckBox_Stretch, &QCheckBox::toggled, this, &TStyleEditForm::applyStretch);
    applyStretch();
    return page;
}

void TStyleEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = kStyle;
    KeyField = kStyleCode;
    BindKeyEdit(Edit_StyleCode);
    db::Database &conn = TDM::connection();
    limitToColumn(Edit_StyleCode, conn, kStyle, kStyleCode);
    limitToColumn(Edit_StyleName, conn, kStyle, QStringLiteral("StyleName"));
    limitToColumn(Edit_Unit, conn, kStyle, QStringLiteral("Unit"));
    for (int i = 0; i < LabeledEdit_CupCode.size(); ++i)
        limitToColumn(LabeledEdit_CupCode[i], conn, QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1").arg(i + 1));
    for (int i = 0; i < LabeledEdit_Size.size(); ++i)
        limitToColumn(LabeledEdit_Size[i], conn, QStringLiteral("TStyleSize"), sizeField(i + 1));

    m_colorModel = new LookupModel(ClientDataSet_StyleColor, this);
    m_colorModel->setColumns({col("ItemOrder", "序号", 50, true), col("ColorCode", "颜色编号", 100, true),
                              col("ColorName", "颜色名称", 160)});
    m_colorModel->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"),
                            readChoices(conn, QStringLiteral("Select * from TColor"), QStringLiteral("ColorCode"),
                                        QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    DBGrid_StyleColor->setModel(m_colorModel);
    setUpGrid(DBGrid_StyleColor->view(), {});
    m_patternModel = new LookupModel(ClientDataSet_StylePattern, this);
    m_patternModel->setColumns({col("StylePatternCode", "编号", 50, true), col("StylePatternName", "图样名称", 150)});
    DBGrid_StylePattern->setModel(m_patternModel);

    ComboBox_StyleClass->clear();
    FillCodeTree(ComboBox_StyleClass, QStringLiteral("TStyleClass"), QStringLiteral("StyleClassCode"), 1, QString(),
                 QStringLiteral("ParentStyleClassCode"), QStringLiteral("StyleClassName"));
    PageControl->setCurrentIndex(0);
}

void TStyleEditForm::showEvent(QShowEvent *e)
{
    TBaseEditDBForm::showEvent(e);
    const bool cups = ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"),
                                  QStringLiteral("FactoryType"), QStringLiteral("0"))
                      == QLatin1String("1");
    PageControl->setTabVisible(PageControl->indexOf(TabSheet_CupCode), cups);
    PageControl->setCurrentWidget(cups ? TabSheet_CupCode : TabSheet_Size);
}

void TStyleEditForm::ClearRecord(bool empty)
{
    if (empty)
        Edit_StyleCode->clear();
    ComboBox_StyleClass->setCurrentIndex(-1);
    Edit_StyleName->clear();
    Edit_Unit->clear();
    Memo_Remark->clear();
}

void TStyleEditForm::ShowRecord()
{
    Edit_StyleCode->setText(QueryH->value(kStyleCode).toString());
    Edit_StyleName->setText(QueryH->value(QStringLiteral("StyleName")).toString());
    Edit_Unit->setText(QueryH->value(QStringLiteral("Unit")).toString());
    Memo_Remark->setPlainText(QueryH->value(QStringLiteral("Remark")).toString());
    ComboBox_StyleClass->setCurrentIndex(
        IndexOfCode(ComboBox_StyleClass, QueryH->value(QStringLiteral("StyleClassCode")).toString()));
}

void TStyleEditForm::StoreRecord()
{
    const int cls = ComboBox_StyleClass->currentIndex();
    QueryH->setValue(kStyleCode, Edit_StyleCode->text());
    QueryH->setValue(QStringLiteral("StyleName"), Edit_StyleName->text());
    QueryH->setValue(QStringLiteral("StyleClassCode"), cls < 0 ? QString() : CodeNameAt(ComboBox_StyleClass, cls).Code);
    QueryH->setValue(QStringLiteral("Unit"), Edit_Unit->text());
    QueryH->setValue(QStringLiteral("Remark"), Memo_Remark->toPlainText());
}

void TStyleEditForm::LocateRecord(const QString &code)
{
    TBaseEditDBForm::LocateRecord(code);
    ClientDataSet_StyleColor->close();
    ClientDataSet_StylePattern->close();
    if (code.isEmpty())
        return;
    db::Database &conn = TDM::connection();
    ClientDataSet_StyleColor->open(conn, QStringLiteral("Select * From TStyleColor Where StyleCode=? Order By ItemOrder"), {code});
    ClientDataSet_StyleColor->setUpdateTable(QStringLiteral("TStyleColor"), {kItemCode});
    fillBoxes(QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1"), LabeledEdit_CupCode);
    fillBoxes(QStringLiteral("TStyleSize"), QStringLiteral("Size%1"), LabeledEdit_Size);
    // codes as text: a tenth picture ("10") comes between "1" and "2"
    ClientDataSet_StylePattern->open(conn, QStringLiteral("Select * From TStylePattern Where StyleCode=? Order By StylePatternCode"),
                                     {code});
    ClientDataSet_StylePattern->setUpdateTable(QStringLiteral("TStylePattern"), {kItemCode});
}

void TStyleEditForm::fillBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes)
{
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select * From %1 Where StyleCode=?").arg(table), {CurrentCode});
    const bool found = q.next();
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(found ? q.value(fieldPattern.arg(i + 1)).toString() : QString());
}

void TStyleEditForm::writeBoxes(const QString &table, const QString &fieldPattern, const QList<QLineEdit *> &boxes)
{
    // the style's one row: changed when it exists, added when not
    db::Database &conn = TDM::connection();
    QStringList fields, marks;
    QVariantList values;
    for (int i = 0; i < boxes.size(); ++i) {
        fields << fieldPattern.arg(i + 1);
        marks << QStringLiteral("?");
        values << boxes[i]->text().trimmed();
    }
    const int changed = conn.exec(QStringLiteral("Update %1 Set %2=? Where StyleCode=?")
                                      .arg(table, fields.join(QStringLiteral("=?, "))),
                                  values + QVariantList{CurrentCode});
    if (changed == 0)
        conn.exec(QStringLiteral("Insert Into %1 (StyleCode, %2) Values (?, %3)")
                      .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  QVariantList{CurrentCode} + values);
}

void TStyleEditForm::SaveRecord()
{
    if (Edit_StyleCode->text().trimmed().isEmpty())
        throw db::DbError(QStringLiteral("款式编号不能为空！"));
    db::Database &conn = TDM::connection();
    const PendingEdits colours = PendingEdits::capture(*ClientDataSet_StyleColor, kItemCode);
    const PendingEdits patterns = PendingEdits::capture(*ClientDataSet_StylePattern, kItemCode);
    const QString codeBefore = CurrentCode;
    const bool modifiedBefore = Modified;
    try {
        db::Transaction t(conn);
        TBaseEditDBForm::SaveRecord();
        if (ClientDataSet_StyleColor->isOpen())
            ClientDataSet_StyleColor->applyUpdates();
        writeBoxes(QStringLiteral("TStyleCupCode"), QStringLiteral("CupCode%1"), LabeledEdit_CupCode);
        writeBoxes(QStringLiteral("TStyleSize"), QStringLiteral("Size%1"), LabeledEdit_Size);
        if (ClientDataSet_StylePattern->isOpen())
            ClientDataSet_StylePattern->applyUpdates();
        t.commit();
    } catch (...) {
        // all was rolled back: back to the stored rows, with the edits kept
        CurrentCode = codeBefore;
        Modified = modifiedBefore;
        try {
            ReopenQuery(*QueryH, TableName, KeyField, WhereClause, CurrentCode);
            colours.replay(*ClientDataSet_StyleColor);
            patterns.replay(*ClientDataSet_StylePattern);
        } catch (const db::DbError &) {
            // the first failure is the one to report
        }
        throw;
    }
}

// ------------------------------------------------------------------ pictures

bool TStyleEditForm::importPicture(const QString &path)
{
    db::DataSet &ds = details(*ClientDataSet_StylePattern);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (ds.isEmpty())
        ds.append();
    else
        ds.edit();
    ds.setValue(kPattern, bytes);
    ds.post();
    refreshPicture();
    return true;
}

void TStyleEditForm::clearPicture()
{
    db::DataSet &ds = details(*ClientDataSet_StylePattern);
    if (ds.isEmpty())
        return;
    ds.edit();
    ds.setValue(kPattern, QVariant(QMetaType::fromType<QByteArray>()));
    refreshPicture();
}

bool TStyleEditForm::savePictureAs(const QString &path) const
{
    const db::DataSet &ds = *ClientDataSet_StylePattern;
    if (!ds.isOpen() || ds.isEmpty())
        return false;
    const QByteArray bytes = ds.value(kPattern).toByteArray();
    QFile f(path);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

void TStyleEditForm::showPictureWindow()
{
    if (Image_StylePattern->hasPicture())
        ShowImageWindow(Image_StylePattern);
}

void TStyleEditForm::refreshPicture()
{
    const db::DataSet &ds = *ClientDataSet_StylePattern;
    if (ds.isOpen() && !ds.isEmpty())
        LoadImageFromField(Image_StylePattern, ds, kPattern);
    else
        Image_StylePattern->clearPicture();
    applyStretch();
}

void TStyleEditForm::applyStretch()
{
    // stretched: the box fills the area; otherwise the picture at its own size
    const bool stretch = CheckBox_Stretch->isChecked() || !Image_StylePattern->hasPicture();
    m_pictureArea->setWidgetResizable(stretch);
    if (!stretch) {
        const int frame = 2 * Image_StylePattern->frameWidth();
        Image_StylePattern->resize(Image_StylePattern->image().size() + QSize(frame, frame));
    }
}

bool TStyleEditForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Image_StylePattern && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        showPictureWindow();
        return true;
    }
    return TBaseEditDBForm::eventFilter(watched, e);
}

} // namespace qorvan::masterdata
