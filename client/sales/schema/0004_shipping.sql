-- Shipments and invoices: a header and one line per style; packing lists:
-- a header per production order and style and one line per carton run.
CREATE TABLE TShipmentH (
  BillCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  CompanyCode VARCHAR(50),
  EmployeeCode VARCHAR(50),
  Remark VARCHAR(255),
  DeliveryAddress VARCHAR(255),
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate {{DATETIME}}
);
CREATE INDEX IX_TShipmentH_Company ON TShipmentH (CompanyCode);
CREATE TABLE TShipmentD (
  BillCode VARCHAR(50) NOT NULL REFERENCES TShipmentH (BillCode) ON DELETE CASCADE,
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleCode VARCHAR(50),
  StyleQty NUMERIC(18,2),
  StylePrice NUMERIC(18,4),
  POItemCode VARCHAR(50)
);
CREATE INDEX IX_TShipmentD_Bill ON TShipmentD (BillCode);
CREATE TABLE TInvoiceH (
  BillCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  CompanyCode VARCHAR(50),
  EmployeeCode VARCHAR(50),
  Remark VARCHAR(255),
  CurrencyCode VARCHAR(50) NOT NULL,
  CurrencyExchangeRate NUMERIC(18,6) NOT NULL DEFAULT 1,
  Prompt {{DATETIME}},
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate {{DATETIME}}
);
CREATE INDEX IX_TInvoiceH_Company ON TInvoiceH (CompanyCode);
CREATE TABLE TInvoiceD (
  BillCode VARCHAR(50) NOT NULL REFERENCES TInvoiceH (BillCode) ON DELETE CASCADE,
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleCode VARCHAR(50),
  StyleQty NUMERIC(18,2),
  StylePrice NUMERIC(18,4),
  POItemCode VARCHAR(50)
);
CREATE INDEX IX_TInvoiceD_Bill ON TInvoiceD (BillCode);
CREATE TABLE TPackingH (
  BillCode VARCHAR(15) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  MfrBillCode VARCHAR(50),
  StyleCode VARCHAR(50),
  StyleQty NUMERIC(18,0),
  BoxQty NUMERIC(18,0) NOT NULL DEFAULT 0,
  BoxLabel VARCHAR(50),
  DeliveryDate {{DATETIME}},
  DeliveryAddress VARCHAR(255),
  Remark TEXT,
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate {{DATETIME}}
);
CREATE TABLE TPackingD (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TPackingH (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  BeginBoxNo INTEGER,
  EndBoxNo INTEGER,
  Spec VARCHAR(50),
  ColorCode VARCHAR(50),
  Size1 INTEGER, Size2 INTEGER, Size3 INTEGER, Size4 INTEGER, Size5 INTEGER, Size6 INTEGER,
  Size7 INTEGER, Size8 INTEGER, Size9 INTEGER, Size10 INTEGER, Size11 INTEGER, Size12 INTEGER,
  Size13 INTEGER, Size14 INTEGER, Size15 INTEGER, Size16 INTEGER, Size17 INTEGER, Size18 INTEGER,
  Size19 INTEGER, Size20 INTEGER, Size21 INTEGER, Size22 INTEGER, Size23 INTEGER, Size24 INTEGER,
  EstimateWeight NUMERIC(18,1),
  TrueWeight NUMERIC(18,0),
  BoxLength NUMERIC(18,2),
  BoxWidth NUMERIC(18,2),
  BoxHeight NUMERIC(18,2)
);
CREATE INDEX IX_TPackingD_Bill ON TPackingD (BillCode);
