-- The ten kinds of material bill: a header (BillCode typed by the user) and
-- its lines (ItemCode from the serial group shared by every kind). Quantities,
-- prices and rates are exact decimals; approval alone moves stock.
CREATE TABLE TMtrPurchaseOrderH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, CompanyCode VARCHAR(50) DEFAULT '', DeliveryDate {{DATETIME}}, DeliveryAddress VARCHAR(255), Completed SMALLINT NOT NULL DEFAULT 0, Stopped SMALLINT NOT NULL DEFAULT 0, Stopper VARCHAR(50), StopDate {{DATETIME}},
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrPurchaseOrderD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0, MaterialPrice NUMERIC(18,4) DEFAULT 0, ROItemCode VARCHAR(50));
CREATE TABLE TMtrPurchaseReceiveH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, CompanyCode VARCHAR(50) DEFAULT '', WareHouseCode VARCHAR(50) DEFAULT '', MfrBillCode VARCHAR(50),
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrPurchaseReceiveD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0, MaterialPrice NUMERIC(18,4) DEFAULT 0, POItemCode VARCHAR(50));
CREATE TABLE TMtrPurchaseReturnH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, CompanyCode VARCHAR(50) DEFAULT '', WareHouseCode VARCHAR(50) DEFAULT '', RefundmentType CHAR(1) DEFAULT '0',
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrPurchaseReturnD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0, MaterialPrice NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrTransferH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, OutWareHouseCode VARCHAR(50) DEFAULT '', InWareHouseCode VARCHAR(50) DEFAULT '',
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrTransferD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrManufDrawH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '', WorkClassCode VARCHAR(50) DEFAULT '', MfrBillCode VARCHAR(50),
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrManufDrawD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrManufReturnH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '', WorkClassCode VARCHAR(50) DEFAULT '', MfrBillCode VARCHAR(50),
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrManufReturnD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrAdjustH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '',
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrAdjustD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0, MaterialPrice NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrConvertH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '',
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrConvertD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', UnitBefore VARCHAR(10), UnitTypeBefore CHAR(1) DEFAULT '1', UnitAfter VARCHAR(10), UnitTypeAfter CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, WasteRate NUMERIC(18,2) DEFAULT 0, MaterialQtyBefore NUMERIC(18,4) DEFAULT 0, MaterialQtyAfter NUMERIC(18,2) DEFAULT 0);
CREATE TABLE TMtrSendOutH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '', MfrBillCode VARCHAR(50),
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrSendOutD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0);
CREATE TABLE TMtrSendOutReturnH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, BillDate {{DATETIME}}, WareHouseCode VARCHAR(50) DEFAULT '', MfrBillCode VARCHAR(50),
  EmployeeCode VARCHAR(50), Remark VARCHAR(255), Creater VARCHAR(50), Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}});
CREATE TABLE TMtrSendOutReturnD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL, MaterialCode VARCHAR(50) DEFAULT '', ColorCode VARCHAR(50) DEFAULT '', Unit VARCHAR(10), UnitType CHAR(1) DEFAULT '0', UnitRate NUMERIC(18,2) DEFAULT 1, MaterialQty NUMERIC(18,4) DEFAULT 0);
CREATE INDEX IX_TMtrPurchaseOrderD_Bill ON TMtrPurchaseOrderD (BillCode);
CREATE INDEX IX_TMtrPurchaseReceiveD_Bill ON TMtrPurchaseReceiveD (BillCode);
CREATE INDEX IX_TMtrPurchaseReceiveD_PO ON TMtrPurchaseReceiveD (POItemCode);
CREATE INDEX IX_TMtrPurchaseReturnD_Bill ON TMtrPurchaseReturnD (BillCode);
CREATE INDEX IX_TMtrTransferD_Bill ON TMtrTransferD (BillCode);
CREATE INDEX IX_TMtrManufDrawD_Bill ON TMtrManufDrawD (BillCode);
CREATE INDEX IX_TMtrManufReturnD_Bill ON TMtrManufReturnD (BillCode);
CREATE INDEX IX_TMtrAdjustD_Bill ON TMtrAdjustD (BillCode);
CREATE INDEX IX_TMtrConvertD_Bill ON TMtrConvertD (BillCode);
CREATE INDEX IX_TMtrSendOutD_Bill ON TMtrSendOutD (BillCode);
CREATE INDEX IX_TMtrSendOutReturnD_Bill ON TMtrSendOutReturnD (BillCode);

-- The stock ledger: one signed row per posted line and movement. The sum of
-- MaterialQty over a warehouse, material, colour and unit is its stock.
CREATE TABLE TStorageDetail (
  BillType INTEGER NOT NULL,
  ItemCode VARCHAR(50) NOT NULL,
  BillCode VARCHAR(50) NOT NULL,
  BillDate {{DATETIME}},
  WareHouseCode VARCHAR(50) DEFAULT '',
  MaterialCode VARCHAR(50) DEFAULT '',
  ColorCode VARCHAR(50) DEFAULT '',
  Unit VARCHAR(10),
  UnitType CHAR(1),
  UnitRate NUMERIC(18,2),
  MaterialQty NUMERIC(18,4) NOT NULL DEFAULT 0,
  MaterialPrice NUMERIC(18,4) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_TStorageDetail_Line ON TStorageDetail (BillType, ItemCode);
-- the average price reads a material in one unit; with the quantity and
-- price in the index it never visits the table
CREATE INDEX IX_TStorageDetail_MaterialUnit ON TStorageDetail (MaterialCode, Unit, MaterialQty, MaterialPrice);

-- What is owed to suppliers: one row per receipt or return.
CREATE TABLE TPayableDetail (
  BillType VARCHAR(10) NOT NULL,
  BillCode VARCHAR(50) NOT NULL,
  BillDate {{DATETIME}},
  CompanyCode VARCHAR(50) DEFAULT '',
  PrePayAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  PayableAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  PaidAmount NUMERIC(18,2) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_TPayableDetail_Bill ON TPayableDetail (BillType, BillCode);

-- Orders and their lines with what has been received against them.
CREATE VIEW VMtrPurchaseOrderD AS
  SELECT d.ItemCode, d.BillCode, d.MaterialCode, m.MaterialName, m.MaterialSpec, d.ColorCode, d.Unit, d.UnitType, d.UnitRate,
         d.MaterialQty, d.MaterialPrice, d.MaterialQty * d.MaterialPrice AS MaterialAmount,
         COALESCE((SELECT SUM(r.MaterialQty) FROM TMtrPurchaseReceiveD r WHERE r.POItemCode = d.ItemCode), 0) AS ReceiveQty
  FROM TMtrPurchaseOrderD d LEFT JOIN TMaterial m ON m.MaterialCode = d.MaterialCode;
CREATE VIEW VMtrPurchaseOrderH AS
  SELECT h.BillCode, h.BillDate, h.CompanyCode, s.CompanyName, h.DeliveryDate, h.DeliveryAddress, h.EmployeeCode, h.Remark,
         h.Completed, h.Stopped, h.Creater, h.Checked, h.Checker, h.CheckDate,
         COALESCE((SELECT SUM(d.MaterialQty * d.MaterialPrice) FROM TMtrPurchaseOrderD d WHERE d.BillCode = h.BillCode), 0) AS BillAmount
  FROM TMtrPurchaseOrderH h LEFT JOIN TSupplier s ON s.CompanyCode = h.CompanyCode;
CREATE VIEW VMtrPurchaseReceiveH AS
  SELECT h.BillCode, h.BillDate, h.CompanyCode, s.CompanyName, h.WareHouseCode, h.MfrBillCode, h.EmployeeCode, h.Remark,
         h.Creater, h.Checked, h.Checker, h.CheckDate,
         COALESCE((SELECT SUM(d.MaterialQty * d.MaterialPrice) FROM TMtrPurchaseReceiveD d WHERE d.BillCode = h.BillCode), 0) AS BillAmount
  FROM TMtrPurchaseReceiveH h LEFT JOIN TSupplier s ON s.CompanyCode = h.CompanyCode;
CREATE VIEW VMtrPurchaseReturnH AS
  SELECT h.BillCode, h.BillDate, h.CompanyCode, s.CompanyName, h.WareHouseCode, h.RefundmentType, h.EmployeeCode, h.Remark,
         h.Creater, h.Checked, h.Checker, h.CheckDate,
         COALESCE((SELECT SUM(d.MaterialQty * d.MaterialPrice) FROM TMtrPurchaseReturnD d WHERE d.BillCode = h.BillCode), 0) AS BillAmount
  FROM TMtrPurchaseReturnH h LEFT JOIN TSupplier s ON s.CompanyCode = h.CompanyCode;
