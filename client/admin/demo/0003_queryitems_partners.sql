-- The fields the filter wizard offers in the material, customer and
-- supplier lists.
INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType, ReferTable, ReferFieldName, ReferFieldDescName, ReferFilterStr) VALUES
  ('TMaterial01', 'TMaterial', 'MaterialCode', '物料编号', '1', '', '', '', ''),
  ('TMaterial02', 'TMaterial', 'MaterialName', '物料名称', '1', '', '', '', ''),
  ('TMaterial03', 'TMaterial', 'MaterialClassCode', '物料分类', '5', 'TMaterialClass', 'MaterialClassCode', 'MaterialClassName', ''),
  ('TMaterial04', 'TMaterial', 'MaterialSpec', '规格', '1', '', '', '', ''),
  ('TMaterial05', 'TMaterial', 'MaterialUnit', '基本单位', '1', '', '', '', ''),
  ('TMaterial06', 'TMaterial', 'PackUnit', '包装单位', '1', '', '', '', ''),
  ('TMaterial07', 'TMaterial', 'WasteRate', '损耗率', '2', '', '', '', '');
INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType, ReferTable, ReferFieldName, ReferFieldDescName, ReferFilterStr) VALUES
  ('TCustomer01', 'TCustomer', 'CompanyCode', '客户编号', '1', '', '', '', ''),
  ('TCustomer02', 'TCustomer', 'CompanyName', '客户名称', '1', '', '', '', ''),
  ('TCustomer03', 'TCustomer', 'AbbrName', '客户简称', '1', '', '', '', ''),
  ('TCustomer04', 'TCustomer', 'City', '城市', '1', '', '', '', ''),
  ('TCustomer05', 'TCustomer', 'ContactMan', '联系人', '1', '', '', '', ''),
  ('TCustomer06', 'TCustomer', 'Tel', '联系电话', '1', '', '', '', ''),
  ('TSupplier01', 'TSupplier', 'CompanyCode', '供应商编号', '1', '', '', '', ''),
  ('TSupplier02', 'TSupplier', 'CompanyName', '供应商名称', '1', '', '', '', ''),
  ('TSupplier03', 'TSupplier', 'AbbrName', '供应商简称', '1', '', '', '', ''),
  ('TSupplier04', 'TSupplier', 'City', '城市', '1', '', '', '', ''),
  ('TSupplier05', 'TSupplier', 'ContactMan', '联系人', '1', '', '', '', ''),
  ('TSupplier06', 'TSupplier', 'Tel', '联系电话', '1', '', '', '', '');
