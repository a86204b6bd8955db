-- Sale orders: a header, one line per style, and per line its colour by
-- size quantities, measurements and pictures. Lines and their rows go with
-- the order; an order is written header first.
CREATE TABLE TSaleOrderH (
  BillCode VARCHAR(15) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  CompanyCode VARCHAR(50),
  SettleModeCode VARCHAR(50),
  DeliveryTypeCode VARCHAR(50),
  DeliveryAddress VARCHAR(255),
  State VARCHAR(50),
  Content TEXT,
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate {{DATETIME}},
  Stopped SMALLINT NOT NULL DEFAULT 0,
  Completed SMALLINT NOT NULL DEFAULT 0,
  StopDate {{DATETIME}},
  Gathering SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX IX_TSaleOrderH_Company ON TSaleOrderH (CompanyCode);
CREATE TABLE TSaleOrderD (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderH (BillCode) ON DELETE CASCADE,
  StyleCode VARCHAR(50),
  StyleQty INTEGER,
  StylePrice NUMERIC(18,4),
  CurrencyCode VARCHAR(50),
  CurrencyExchangeRate NUMERIC(18,6),
  DeliveryDate {{DATETIME}},
  FactureDesc TEXT,
  PackageDesc TEXT,
  AssistantMaterial TEXT,
  CustomerRequire TEXT,
  Remark TEXT
);
CREATE INDEX IX_TSaleOrderD_Bill ON TSaleOrderD (BillCode);
CREATE TABLE TSaleOrderCSQty (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderH (BillCode) ON DELETE CASCADE,
  DetailItemCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderD (ItemCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  ColorCode VARCHAR(50),
  Size1 INTEGER, Size2 INTEGER, Size3 INTEGER, Size4 INTEGER, Size5 INTEGER, Size6 INTEGER,
  Size7 INTEGER, Size8 INTEGER, Size9 INTEGER, Size10 INTEGER, Size11 INTEGER, Size12 INTEGER,
  Size13 INTEGER, Size14 INTEGER, Size15 INTEGER, Size16 INTEGER, Size17 INTEGER, Size18 INTEGER,
  Size19 INTEGER, Size20 INTEGER, Size21 INTEGER, Size22 INTEGER, Size23 INTEGER, Size24 INTEGER
);
CREATE INDEX IX_TSaleOrderCSQty_Bill ON TSaleOrderCSQty (BillCode);
CREATE INDEX IX_TSaleOrderCSQty_Line ON TSaleOrderCSQty (DetailItemCode);
CREATE TABLE TSaleOrderSizeRequire (
  BillCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderH (BillCode) ON DELETE CASCADE,
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  DetailItemCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderD (ItemCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PartName VARCHAR(50),
  Size1 VARCHAR(10), Size2 VARCHAR(10), Size3 VARCHAR(10), Size4 VARCHAR(10), Size5 VARCHAR(10), Size6 VARCHAR(10),
  Size7 VARCHAR(10), Size8 VARCHAR(10), Size9 VARCHAR(10), Size10 VARCHAR(10), Size11 VARCHAR(10), Size12 VARCHAR(10),
  Size13 VARCHAR(10), Size14 VARCHAR(10), Size15 VARCHAR(10), Size16 VARCHAR(10), Size17 VARCHAR(10), Size18 VARCHAR(10),
  Size19 VARCHAR(10), Size20 VARCHAR(10), Size21 VARCHAR(10), Size22 VARCHAR(10), Size23 VARCHAR(10), Size24 VARCHAR(10)
);
CREATE INDEX IX_TSaleOrderSizeRequire_Bill ON TSaleOrderSizeRequire (BillCode);
CREATE INDEX IX_TSaleOrderSizeRequire_Line ON TSaleOrderSizeRequire (DetailItemCode);
CREATE TABLE TSaleOrderPattern (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderH (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PatternName VARCHAR(50),
  Pattern {{BLOB}},
  DetailItemCode VARCHAR(50) NOT NULL REFERENCES TSaleOrderD (ItemCode) ON DELETE CASCADE
);
CREATE INDEX IX_TSaleOrderPattern_Bill ON TSaleOrderPattern (BillCode);
CREATE INDEX IX_TSaleOrderPattern_Line ON TSaleOrderPattern (DetailItemCode);
