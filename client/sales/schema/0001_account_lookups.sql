-- Partners and the small look-ups of receipts and payments.
CREATE TABLE TCompany (
  CompanyCode VARCHAR(50) NOT NULL PRIMARY KEY,
  CompanyName VARCHAR(50)
);
CREATE TABLE TReceivableType (
  Item VARCHAR(50) NOT NULL PRIMARY KEY,
  ReceivableType VARCHAR(50)
);
CREATE TABLE TBalanceFashion (
  Item VARCHAR(50) NOT NULL PRIMARY KEY,
  TBalanceFashion VARCHAR(50)
);
CREATE TABLE TBalanceAccount (
  Item VARCHAR(50) NOT NULL PRIMARY KEY,
  AccountType VARCHAR(50)
);
CREATE TABLE TSettleBillType (
  SettleBillTypeCode VARCHAR(50) NOT NULL PRIMARY KEY,
  SettleBillTypeName VARCHAR(50)
);
