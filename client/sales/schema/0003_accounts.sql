-- Receipt and payment bills: a header per settlement with one partner and a
-- line per source bill it settles. Lines go with their bill.
CREATE TABLE TReceivableH (
  BillCode VARCHAR(20) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  UserCode VARCHAR(50),
  CompanyCode VARCHAR(50) NOT NULL,
  ReceivableType VARCHAR(50),
  Agio NUMERIC(18,2) NOT NULL DEFAULT 0,
  ChequeNo VARCHAR(50),
  SettleAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  PaiclSum NUMERIC(18,2) NOT NULL DEFAULT 0,
  Credence VARCHAR(50),
  BalanceFashion VARCHAR(50),
  BalanceAccount VARCHAR(50),
  Branck VARCHAR(50),
  Remark VARCHAR(255),
  CheckedYN SMALLINT NOT NULL DEFAULT 0,
  Auditing VARCHAR(50),
  CheckDate {{DATETIME}}
);
CREATE INDEX IX_TReceivableH_Company ON TReceivableH (CompanyCode);
CREATE TABLE TReceivableD (
  BillCode VARCHAR(20) NOT NULL REFERENCES TReceivableH (BillCode) ON DELETE CASCADE,
  ItemCode VARCHAR(50) NOT NULL,
  BillDate {{DATETIME}},
  BillMoney NUMERIC(18,2) NOT NULL DEFAULT 0,
  AlreadyFoot NUMERIC(18,2) NOT NULL DEFAULT 0,
  NotFoot NUMERIC(18,2) NOT NULL DEFAULT 0,
  Gathering NUMERIC(18,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (BillCode, ItemCode)
);
CREATE INDEX IX_TReceivableD_Item ON TReceivableD (ItemCode);
CREATE TABLE TPayableH (
  BillCode VARCHAR(20) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  UserCode VARCHAR(50),
  CompanyCode VARCHAR(50) NOT NULL,
  ReceivableType VARCHAR(50),
  Agio NUMERIC(18,2) NOT NULL DEFAULT 0,
  ChequeNo VARCHAR(50),
  SettleAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  PaiclSum NUMERIC(18,2) NOT NULL DEFAULT 0,
  Credence VARCHAR(50),
  BalanceFashion VARCHAR(50),
  BalanceAccount VARCHAR(50),
  Branck VARCHAR(50),
  Remark VARCHAR(255),
  CheckedYN SMALLINT NOT NULL DEFAULT 0,
  Auditing VARCHAR(50),
  CheckDate {{DATETIME}}
);
CREATE INDEX IX_TPayableH_Company ON TPayableH (CompanyCode);
CREATE TABLE TPayableD (
  BillCode VARCHAR(20) NOT NULL REFERENCES TPayableH (BillCode) ON DELETE CASCADE,
  ItemCode VARCHAR(50) NOT NULL,
  BillDate {{DATETIME}},
  BillMoney NUMERIC(18,2) NOT NULL DEFAULT 0,
  AlreadyFoot NUMERIC(18,2) NOT NULL DEFAULT 0,
  NotFoot NUMERIC(18,2) NOT NULL DEFAULT 0,
  Gathering NUMERIC(18,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (BillCode, ItemCode)
);
CREATE INDEX IX_TPayableD_Item ON TPayableD (ItemCode);
-- The customers' ledger, one row per movement; the suppliers' twin
-- TPayableDetail comes with the material bills.
CREATE TABLE TReceivableDetail (
  BillType VARCHAR(10) NOT NULL,
  BillCode VARCHAR(50) NOT NULL,
  BillDate {{DATETIME}},
  CompanyCode VARCHAR(50) DEFAULT '',
  PrePayAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  ReceivableAmount NUMERIC(18,2) NOT NULL DEFAULT 0,
  PaidAmount NUMERIC(18,2) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_TReceivableDetail_Bill ON TReceivableDetail (BillType, BillCode);
-- the books read a partner's rows by date
CREATE INDEX IX_TReceivableDetail_Company ON TReceivableDetail (CompanyCode, BillDate);
CREATE INDEX IX_TPayableDetail_Company ON TPayableDetail (CompanyCode, BillDate);
