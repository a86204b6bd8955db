-- The demo factory's company data.
INSERT INTO TSysParam (ParamType, ParamName, ParamDesc, ParamValue, ParamOrder) VALUES
  ('CO', 'CompanyName', '公司名称', '宁波恒达制衣有限公司', 1),
  ('CO', 'CompanyEnName', '英文名称', 'Ningbo Hengda Garment Co., Ltd.', 2),
  ('CO', 'Address', '地址', '浙江省宁波市鄞州区工业园区纬三路18号', 3),
  ('CO', 'Tel', '电话', '0574-88231166', 4),
  ('CO', 'Fax', '传真', '0574-88231168', 5),
  ('CO', 'PostCode', '邮编', '315100', 6),
  ('CO', 'Email', '电子邮件', 'office@hengda-garment.example', 7),
  ('CO', 'Bank', '开户银行及账号', '工商银行鄞州支行 3901 1200 0900 1234 567', 8);
