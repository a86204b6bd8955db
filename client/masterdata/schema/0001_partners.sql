-- Customers and suppliers share one shape.
CREATE TABLE TCustomer (
  CompanyCode VARCHAR(50) NOT NULL PRIMARY KEY,
  CompanyName VARCHAR(50),
  AbbrName VARCHAR(20),
  ContactMan VARCHAR(50),
  Zip VARCHAR(50),
  City VARCHAR(50),
  Address VARCHAR(50),
  Tel VARCHAR(50),
  Fax VARCHAR(50),
  Email VARCHAR(50),
  BankName VARCHAR(50),
  BankNo VARCHAR(50),
  TaxNo VARCHAR(50),
  Remark TEXT,
  Stopped SMALLINT NOT NULL DEFAULT 0
);
CREATE TABLE TSupplier (
  CompanyCode VARCHAR(50) NOT NULL PRIMARY KEY,
  CompanyName VARCHAR(50),
  AbbrName VARCHAR(20),
  ContactMan VARCHAR(50),
  Zip VARCHAR(50),
  City VARCHAR(50),
  Address VARCHAR(50),
  Tel VARCHAR(50),
  Fax VARCHAR(50),
  Email VARCHAR(50),
  BankName VARCHAR(50),
  BankNo VARCHAR(50),
  TaxNo VARCHAR(50),
  Remark TEXT,
  Stopped SMALLINT NOT NULL DEFAULT 0
);
