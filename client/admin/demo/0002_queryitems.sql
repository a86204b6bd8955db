-- The fields the filter wizard offers for each list window of the demo.
INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType, ReferTable, ReferFieldName, ReferFieldDescName, ReferFilterStr) VALUES
  ('TStyle01', 'TStyle', 'StyleCode', '款式编号', '1', '', '', '', ''),
  ('TStyle02', 'TStyle', 'StyleName', '款式名称', '1', '', '', '', ''),
  ('TStyle03', 'TStyle', 'StyleClassCode', '款式分类', '5', 'TStyleClass', 'StyleClassCode', 'StyleClassName', ''),
  ('TStyle04', 'TStyle', 'Unit', '单位', '1', '', '', '', ''),
  ('TStyle05', 'TStyle', 'Remark', '备注', '1', '', '', '', '');
